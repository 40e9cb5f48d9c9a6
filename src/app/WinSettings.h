// The profile settings dialog: its own profile selector, the encoding parameter groups and the
// Default, Ok and Cancel buttons.
#pragma once

#include "common/MessageBoxes.h"
#include "profiles/ProfileListModel.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrel {

class TEncodingParameterGroups;
class TProfileListBox;
class TfrmMain;

// Created on first use with the main window as owner and kept; every showing starts from the
// stored current profile and its stored choices. Nothing is written before Ok. UI thread only.
class TfrmSettings : public QDialog {
    Q_OBJECT

public:
    TfrmSettings(TfrmMain& owner, IMessageBoxes& messages, std::function<void()> beep);
    ~TfrmSettings() override;

    // Handlers, public for the input hook and for tests.
    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void btnDefaultClick();
    void edt1Click();
    void edt1DblClick();
    void imgbtn1Click();
    void lst1MouseDown(int row, int x);
    void lst1DblClick(int row);
    void edt1Change();
    void HideProfileList();

    TProfileListModel& ProfileList() { return m_profiles; }
    TProfileListBox* ProfileListBox() const { return lst1; }
    // Left-button presses anywhere in the program, the program losing activation, the memo.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ResizeProfileList();
    void openProfileList(bool resize);
    int currentCode() const;
    // A profile that copies the original streams has nothing to set, and says so.
    void showProfileKind();

    TfrmMain& m_owner;
    IMessageBoxes& m_messages;
    TProfileListModel m_profiles;
    TEncodingParameterGroups* m_groups = nullptr;
    QLineEdit* edt1 = nullptr;
    QToolButton* imgbtn1 = nullptr;
    TProfileListBox* lst1 = nullptr;
    QLabel* lblCopiesStreams = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace kestrel
