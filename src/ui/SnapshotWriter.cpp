// Saving the pictures of one snapshot: full size and as shown, as BMP and JPEG, never over an
// existing file.
#include "SnapshotWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kestrel {
namespace {

struct TSnapshotFile {
    const QImage* Picture;
    QString Size;   // "full" or "small"
    QString Format; // "bmp" or "jpg"
};

QString snapshotName(const QDir& folder, int number, const TSnapshotFile& file) {
    return folder.filePath(
        QStringLiteral("Snapshot_%1_%2.%3").arg(number).arg(file.Size, file.Format));
}

} // namespace

std::vector<std::string> WriteSnapshot(const std::string& folder, const QImage& full,
                                       const QImage& small, const TSnapshotChoice& choice,
                                       std::string& error) {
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
    if (files.empty()) {
        return written;
    }
    const QDir dir(QString::fromStdString(folder));
    int number = 1;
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
        QTemporaryFile temporary(dir.filePath(QStringLiteral(".snapshot-XXXXXX")));
        const bool saved =
            temporary.open() &&
            file.Picture->save(&temporary, file.Format == QLatin1String("bmp") ? "BMP" : "JPG",
                               file.Format == QLatin1String("jpg") ? choice.JpgQuality : -1) &&
            temporary.flush();
        // Renaming a temporary file never replaces an existing one.
        if (!saved || !temporary.rename(target)) {
            error = "Cannot save the snapshot " + target.toStdString();
            return written;
        }
        temporary.setAutoRemove(false);
        written.push_back(target.toStdString());
    }
    return written;
}

} // namespace kestrel
