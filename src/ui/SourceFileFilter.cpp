// The open dialog's filter for media files.
#include "SourceFileFilter.h"

#include <QCoreApplication>
#include <QStringList>

namespace kestrel {
namespace {

// Label is the untranslated source text for the "kestrel::SourceFileFilter" context. The pattern
// case does not matter, because both cases are produced below.
struct TFilter {
    const char* Label;
    const char* Patterns; // ";"-separated
};

// The entries appear in the dialog in this order. A trailing ";" or a pattern repeated within one
// entry is harmless, because the split drops empty pieces and the contains() check drops repeats.
constexpr TFilter kSourceFilters[] = {
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "All Supported Video Formats"),
     "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.3G2;*.M4V;*.MP4;*.MPG;*.MPEG;*.DAT;*."
     "OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "All Supported Audio Formats"),
     "*.MP3;*.AAC;*.WAV;*.WMA;*.OGG;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*."
     "OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "AVI files (*.avi)"), "*.avi"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG4 files (*.mp4)"), "*.mp4"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG files (*.mpg,*.mpeg)"), "*.mpg;*.mpeg"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "3GP files (*.3gp,*.3g2)"), "*.3gp;*.3g2"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Itunes Video files (*.m4v)"), "*.m4v"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Windows Media files (*.wmv,*.asf)"),
     "*.wmv;*.asf"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Real Media files (*.rm,*.rmvb)"),
     "*.rm;*.rmvb"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Video CD files (*.dat)"), "*.dat"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Quick Time files (*.mov)"), "*.mov"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Flash Video files (*.flv)"), "*.flv"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Matroska Video files (*.mkv)"), "*.mkv"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MJPEG Video files (*.mjpg,*.mjpeg)"),
     "*.mjpg;*.mjpeg"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Animated GIF files (*.gif)"), "*.gif"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "H.264/MPEG4 AVC Video files (*.mts,*.m2ts)"),
     "*.mts;*.m2ts"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "DVD video object files (*.vob)"), "*.vob"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG-1 Video files (*.mpv)"), "*.mpv"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Video Transport Stream files (*.ts)"), "*.ts"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "TP Video files (*.tp)"), "*.tp"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Maceomeida Flash files (*.swf)"), "*.swf"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MP3 Audio files (*.mp3)"), "*.mp3"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Advanced Audio Coding files (*.aac)"),
     "*.aac"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Monkey's Audio files (*.ape)"), "*.ape"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Ogg Vorbis Audio files (*.ogg)"), "*.ogg"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Windows Media Audio files (*.wma)"), "*.wma"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MusePack Audio files (*.mpc)"), "*.mpc"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG Audio files (*.mpa)"), "*.mpa"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG-4 Audio files (*.m4a)"), "*.m4a"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Matroska Audio files (*.mka)"), "*.mka"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "DTS Audio files (*.dts)"), "*.dts"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Audio Codec 3 files (*.ac3)"), "*.ac3"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Speex Audio files (*.spx)"), "*.spx"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "Real Audio files (*.ra,*.ram)"), "*.ra;*.ram"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "MPEG Layer II Compressed Audio files (*.mp2)"),
     "*.mp2"},
    {QT_TRANSLATE_NOOP("kestrel::SourceFileFilter", "All files (*.*)"), "*.*"},
};

} // namespace

// Each entry becomes "label (patterns)", and the entries are joined by ";;", Qt's separator
// between name filters. For example, {"MPEG files (*.mpg,*.mpeg)", "*.mpg;*.mpeg"} becomes "MPEG
// files (*.mpg,*.mpeg) (*.mpg *.MPG *.mpeg *.MPEG)". The last entry becomes "All files (*.*) (*)".
QString SourceFileFilter() {
    QStringList filters;
    for (const TFilter& filter : kSourceFilters) {
        QStringList patterns;
        for (const QString& pattern :
             QString::fromLatin1(filter.Patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" would hide the many files without an extension here.
            const QString usable = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
            // Both cases are listed so the dialog matches "CLIP.AVI" and "clip.avi" alike. Repeats
            // are skipped: "*" has a single form, and the audio list's second "*.OGG" adds
            // nothing.
            for (const QString& form : {usable.toLower(), usable.toUpper()}) {
                if (!patterns.contains(form)) {
                    patterns.push_back(form);
                }
            }
        }
        // The dialog shows the label alone (HideNameFilterDetails) and matches the last
        // parenthesised list.
        filters.push_back(QCoreApplication::translate("kestrel::SourceFileFilter", filter.Label) +
                          QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                          QLatin1Char(')'));
    }
    // The result is one string for a file dialog's filter argument.
    return filters.join(QStringLiteral(";;"));
}

} // namespace kestrel
