// The texts that the Qt-free layers give the user, in the user's language.
#include "CoreTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace kestrel {
namespace {

// Must equal the context given to QT_TRANSLATE_NOOP in kForms, or QCoreApplication::translate
// finds no translation and returns the English form.
constexpr char kContext[] = "CoreTexts";

// The forms, %1, %2 ... standing for the values. A longer form comes before a shorter one that
// would also match its texts ("DVD Title %1 in %2" before "DVD Title %1").
constexpr const char* kForms[] = {
    // Captions of the boxes the Qt-free layers ask for.
    QT_TRANSLATE_NOOP("CoreTexts", "Warning"),
    QT_TRANSLATE_NOOP("CoreTexts", "Message"),
    QT_TRANSLATE_NOOP("CoreTexts", "Input Error!"),
    // Sources and DVD titles.
    QT_TRANSLATE_NOOP("CoreTexts", "DVD Title %1 in %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "DVD Title %1"),
    QT_TRANSLATE_NOOP("CoreTexts", "Default"),
    QT_TRANSLATE_NOOP("CoreTexts", "Title #%1 is invalid: %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "Title #%1 is invalid"),
    QT_TRANSLATE_NOOP("CoreTexts", "No DVD title(s) found. Maybe not a valid DVD.\n%1"),
    QT_TRANSLATE_NOOP("CoreTexts", "No DVD title(s) found. Maybe not a valid DVD."),
    QT_TRANSLATE_NOOP("CoreTexts", "Can't find a DVD Disk!"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1. Users who may read the drive are in the group \"%2\"."),
    QT_TRANSLATE_NOOP("CoreTexts", "The DVD plug-in refused to start."),
    QT_TRANSLATE_NOOP("CoreTexts",
                      "the crop leaves %1x%2 of the %3x%4 picture; at least 10x10 must be left"),
    // Output folders.
    QT_TRANSLATE_NOOP("CoreTexts",
                      "Cannot create output directory:%1.It will create default directory %2!"),
    QT_TRANSLATE_NOOP("CoreTexts", "The path %1 is not a valid directory."),
    QT_TRANSLATE_NOOP("CoreTexts",
                      "You login as %1 .You don't have permission to write to directory:%2"),
    QT_TRANSLATE_NOOP("CoreTexts", "Unable to write to %1"),
    // Progress of a batch.
    QT_TRANSLATE_NOOP("CoreTexts", "%1 Second"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1 kb"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1 (batch %2)"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1 fps, %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1x real time"),
    // The end of a task that did not finish.
    QT_TRANSLATE_NOOP("CoreTexts", "Cancelled%1: the output is incomplete: %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "read error at %1 of %2; the partial output is kept: %3"),
    QT_TRANSLATE_NOOP("CoreTexts", "Failed%1: %2; the output is incomplete: %3"),
    QT_TRANSLATE_NOOP("CoreTexts", " at %1 %"),
    QT_TRANSLATE_NOOP("CoreTexts",
                      "stopped before the output had picture and sound; nothing is kept"),
    QT_TRANSLATE_NOOP("CoreTexts", "skipped; nothing is written"),
    // Profiles and their parameters.
    QT_TRANSLATE_NOOP("CoreTexts", "Microsoft xbox 360"),
    QT_TRANSLATE_NOOP("CoreTexts", "General Video formates"),
    QT_TRANSLATE_NOOP("CoreTexts", "General Audio formates"),
    QT_TRANSLATE_NOOP("CoreTexts", "Error output Video Size.Use the default size 320x240?"),
    QT_TRANSLATE_NOOP("CoreTexts", "Please enter numerical."),
    QT_TRANSLATE_NOOP("CoreTexts", "Frame Size is not a valid value!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Frame Size must be a multiple of 2.\nThe correct value:%1"),
    QT_TRANSLATE_NOOP("CoreTexts", "Video BitRate is not a valid value!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Audio SampleRate is not a valid value!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Audio BitRate is not a valid value!"),
    QT_TRANSLATE_NOOP("CoreTexts", "'%1' is not a valid integer value"),
    QT_TRANSLATE_NOOP("CoreTexts", "'%1' is not a valid floating point value"),
    // Watermark layers.
    QT_TRANSLATE_NOOP("CoreTexts", "Cannot read the watermark image %1: %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "Cannot draw the watermark text \"%1\": %2"),
    QT_TRANSLATE_NOOP("CoreTexts", "watermark layers cannot be drawn here"),
    QT_TRANSLATE_NOOP("CoreTexts", "it holds no picture"),
    QT_TRANSLATE_NOOP("CoreTexts", "its picture format cannot be decoded"),
    QT_TRANSLATE_NOOP("CoreTexts", "its picture cannot be decoded"),
    QT_TRANSLATE_NOOP("CoreTexts", "its picture format cannot be converted"),
    QT_TRANSLATE_NOOP("CoreTexts", "texts are drawn only by the program"),
    QT_TRANSLATE_NOOP("CoreTexts", "it is a folder, not a file"),
    QT_TRANSLATE_NOOP("CoreTexts", "it is a named pipe, not a file"),
    QT_TRANSLATE_NOOP("CoreTexts", "it is not a regular file"),
    // The engine's messages a user meets most; its other, technical ones stay English like the
    // media libraries' texts they often carry.
    QT_TRANSLATE_NOOP("CoreTexts", "%1: could not find codec parameters"),
    QT_TRANSLATE_NOOP("CoreTexts", "%1: could not open codecs, no stream to play."),
    QT_TRANSLATE_NOOP("CoreTexts",
                      "nothing could be decoded from the input, so nothing was written"),
    QT_TRANSLATE_NOOP("CoreTexts", "Engine libraries are not loaded."),
    QT_TRANSLATE_NOOP("CoreTexts", "Load library %1 error: %2"),
};

// Source points into kForms, which is static, so the pointer stays valid. Match is a
// default-constructed expression with an empty pattern when the form has no %N.
struct TForm {
    const char* Source;
    QRegularExpression Match; // empty for a form without values
};

// Literal parts escaped, each %N a lazy group; the whole text must match.
QRegularExpression matcherOf(const QString& form) {
    // Only %1 to %9 count as values. A "%" followed by anything else, such as the trailing "%" in
    // " at %1 %", stays literal text.
    static const QRegularExpression value(QStringLiteral("%[1-9]"));
    QString pattern = QStringLiteral("^");
    qsizetype done = 0;
    // Each literal stretch before a %N is escaped, so "." or "(" in a form match only themselves.
    // A lazy group then stands for the value, and done moves past the %N.
    for (auto it = value.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        pattern += QRegularExpression::escape(form.mid(done, found.capturedStart() - done)) +
                   QStringLiteral("(.*?)");
        done = found.capturedEnd();
    }
    // When no %N was found, the empty expression tells translated() to compare the text to the
    // form exactly.
    if (done == 0) {
        return QRegularExpression();
    }
    pattern += QRegularExpression::escape(form.mid(done)) + QStringLiteral("$");
    // Anchored at both ends, so the whole text must match. "DVD Title 3 in VTS_01" captures "3"
    // and "VTS_01". Dot-matches-everything lets a value hold newlines, as in the "\n%1" form.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// Built once on first use, in kForms order. translated() takes the first form that matches, which
// is why a longer form must come before a shorter form that also matches its texts.
const std::vector<TForm>& forms() {
    static const std::vector<TForm> all = [] {
        std::vector<TForm> made;
        for (const char* form : kForms) {
            made.push_back({form, matcherOf(QString::fromUtf8(form))});
        }
        return made;
    }();
    return all;
}

// %N in the translated form replaced by the N-th value in one pass, so a value holding "%1"
// stays as it is.
QString filledIn(const QString& form, const QStringList& values) {
    // The output is never rescanned, so a value containing "%2" is kept literally.
    QString text;
    for (qsizetype i = 0; i < form.size(); ++i) {
        // Only one digit is read, so "%10" is %1 followed by "0". A %0, or a %N with no N-th
        // value, is copied unchanged.
        if (form[i] == QLatin1Char('%') && i + 1 < form.size() && form[i + 1].isDigit()) {
            const int index = form[i + 1].digitValue() - 1;
            if (index >= 0 && index < values.size()) {
                text += values[index];
                ++i;
                continue;
            }
        }
        // Example: "%1 fps, %2" with the values "24" and "00:10" gives "24 fps, 00:10".
        text += form[i];
    }
    return text;
}

// Tries the forms in order and uses the first match. An unmatched text comes back unchanged.
QString translated(const QString& english, int depth) {
    for (const TForm& form : forms()) {
        // A form without values matches only when the text is identical to it.
        if (!form.Match.isValid() || form.Match.pattern().isEmpty()) {
            if (english == QLatin1String(form.Source)) {
                return QCoreApplication::translate(kContext, form.Source);
            }
            continue;
        }
        const QRegularExpressionMatch match = form.Match.match(english);
        if (!match.hasMatch()) {
            continue;
        }
        // Group 0 is the whole text, so the values are the captures from 1 on, in %N order.
        QStringList values = match.capturedTexts().mid(1);
        // Each value is itself translated when it matches a form, and so on, to at most three
        // levels below the whole text. Past that depth, values are inserted as they came.
        if (depth < 3) {
            for (QString& part : values) {
                part = translated(part, depth + 1);
            }
        }
        // Without an installed translation, translate returns the source, so the English form is
        // filled with values that may still be translated.
        return filledIn(QCoreApplication::translate(kContext, form.Source), values);
    }
    return english;
}

} // namespace

// The std::string is read as UTF-8 by fromStdString.
QString CoreText(const std::string& english) {
    return translated(QString::fromStdString(english), 0);
}

} // namespace kestrel
