// The preferences dialog: the snapshot folder, sizes, formats and JPEG quality, and the
// priority of conversions.
#pragma once

#include "common/MessageBoxes.h"

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kestrel {

// Created on first use and kept; shown modally. Reads the settings when shown and writes them
// only on "&Ok" ("&Brows" writes its folder at once). UI thread only.
class TfrmPreference : public QDialog {
    Q_OBJECT

public:
    TfrmPreference(IMessageBoxes& messages, std::function<std::string(const std::string&)> chooseFolder,
                   std::function<void(const std::string&)> openFolder, QWidget* parent = nullptr);

    void btnBrowsClick();
    void btnOpenClick();
    void btnDefaultClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Keeps a box checked when its partner is not: a size and a format stay chosen.
    void keepOneOf(QCheckBox* clicked, QCheckBox* partner);
    std::string settingsFile() const;

    IMessageBoxes& m_messages;
    std::function<std::string(const std::string&)> m_chooseFolder;
    std::function<void(const std::string&)> m_openFolder;
    QLineEdit* edtSnapDirectory;
    QCheckBox* ckSmallSize;
    QCheckBox* ckFullSize;
    QCheckBox* ckBmp;
    QCheckBox* ckJpg;
    QSpinBox* spedCmp;
    QSlider* trcCmp;
    QButtonGroup* rdGrpPriority;
};

} // namespace kestrel
