// Saving the pictures of one snapshot: full size and as shown, as BMP and JPEG, never over an
// existing file.
#include "SnapshotWriter.h"

#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "session/OutputNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace kestrel {
namespace {

// Picture points at one of WriteSnapshot's arguments and is used only during that call.
struct TSnapshotFile {
    const QImage* Picture;
    QString Size;   // "full" or "small"
    QString Format; // "bmp" or "jpg"
};

// Number 0 gives no suffix. For example, "full" with number 2 and "jpg" gives
// "Snapshot_full_2.jpg".
QString snapshotName(const QDir& folder, int number, const TSnapshotFile& file) {
    const QString suffix = number > 0 ? QStringLiteral("_%1").arg(number) : QString();
    return folder.filePath(QStringLiteral("Snapshot_%1%2.%3").arg(file.Size, suffix, file.Format));
}

} // namespace

std::vector<std::string> WriteSnapshot(const std::string& folder, const QImage& full,
                                       const QImage& small, const TSnapshotChoice& choice,
                                       std::string& error) {
    // The planned files list every BMP before any JPEG, and within each format the full size
    // before the small one. A format or size that is turned off, or an image that is null, adds
    // nothing.
    std::vector<TSnapshotFile> files;
    for (const auto& [wanted, format] : {std::pair{choice.Bmp, QStringLiteral("bmp")},
                                         std::pair{choice.Jpg, QStringLiteral("jpg")}}) {
        if (!wanted) {
            continue;
        }
        if (choice.FullSize && !full.isNull()) {
            files.push_back({&full, QStringLiteral("full"), format});
        }
        if (choice.SmallSize && !small.isNull()) {
            files.push_back({&small, QStringLiteral("small"), format});
        }
    }
    std::vector<std::string> written;
    // When nothing is planned, the result is empty and `error` stays as it was.
    if (files.empty()) {
        return written;
    }
    const QDir dir(QString::fromStdString(folder));
    int number = 0;
    // The smallest number that is free for every planned file is chosen. For example, if only
    // "Snapshot_small.jpg" exists, all files of this capture take "_1", even "Snapshot_full.bmp".
    const auto taken = [&](int candidate) {
        for (const TSnapshotFile& file : files) {
            if (QFileInfo::exists(snapshotName(dir, candidate, file))) {
                return true;
            }
        }
        return false;
    };
    while (taken(number)) {
        ++number;
    }
    for (const TSnapshotFile& file : files) {
        const QString target = snapshotName(dir, number, file);
        // The temporary file sits in the target folder, so the rename below stays on the same
        // drive.
        QTemporaryFile temporary(dir.filePath(QStringLiteral(".snapshot-XXXXXX")));
        // JPEG uses the chosen quality; BMP passes -1, Qt's default.
        const bool saved =
            temporary.open() &&
            file.Picture->save(&temporary, file.Format == QLatin1String("bmp") ? "BMP" : "JPG",
                               file.Format == QLatin1String("jpg") ? choice.JpgQuality : -1) &&
            temporary.flush() &&
            // A temporary file is private to its owner; a picture is an ordinary file.
            temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Renaming a temporary file never replaces an existing one.
        if (!saved || !temporary.rename(target)) {
            // The first failure ends the loop. Files already written stay, and the failed
            // temporary file is still set to remove itself when it goes out of scope.
            error = QCoreApplication::translate("kestrel::SnapshotWriter",
                                                "Cannot save the snapshot %1")
                        .arg(target)
                        .toStdString();
            return written;
        }
        // Turning auto-removal off keeps the destructor from deleting the picture under its new
        // name.
        temporary.setAutoRemove(false);
        written.push_back(target.toStdString());
    }
    return written;
}

// A missing key reads as 1, which is on; any other stored value, such as 0 or 2, is off. The
// quality is clamped, so 0 becomes 1 and 150 becomes 100.
TSnapshotChoice ReadSnapshotChoice(const std::string& settingsFile) {
    const IniFile ini(settingsFile);
    const auto on = [&](const char* key) {
        return ini.readInteger(settings::kSection, key, 1) == 1;
    };
    TSnapshotChoice choice;
    choice.FullSize = on(settings::kSnapFullSize);
    choice.SmallSize = on(settings::kSnapSmallSize);
    choice.Bmp = on(settings::kSnapBmp);
    choice.Jpg = on(settings::kSnapJpg);
    choice.JpgQuality = std::clamp(
        ini.readInteger(settings::kSection, settings::kJpgCmp, settings::kJpgCmpDefault), 1, 100);
    return choice;
}

// The folder is resolved first and may show its own message. The written paths are not used; only
// a failure is reported. The folder is returned even when saving failed.
std::string SaveSnapshot(const std::string& settingsFile, const QImage& full, const QImage& small,
                         IMessageBoxes& messages) {
    const std::string folder =
        ResolveOutputFolder(settingsFile, settings::kSnapOutPutDir, messages);
    std::string error;
    WriteSnapshot(folder, full, small, ReadSnapshotChoice(settingsFile), error);
    if (!error.empty()) {
        messages.Show(
            error, QCoreApplication::translate("kestrel::SnapshotWriter", "Warning").toStdString(),
            TMessageButtons::Ok, TMessageIcon::Warning);
    }
    return folder;
}

} // namespace kestrel
