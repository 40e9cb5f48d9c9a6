// A task's side of the option table: option text, single options and what the rows ask of it.
#include "OptionTable.h"
#include "OptionText.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"

#include <set>

namespace kestrel {
namespace {

const std::set<std::string> kAlwaysSkipped{"newvideo", "newaudio", "newsubtitle", "apre",
                                           "vpre",     "spre",     "vfilters",    "vf"};
const std::set<std::string> kCodecKeys{"acodec", "vcodec", "scodec", "s"};

} // namespace

void TCustomTranscoder::ApplyOptionText(std::string_view text, bool passCodecKeys) {
    for (const TOptionLine& line : ParseOptionText(text)) {
        if (line.Key.empty() || kAlwaysSkipped.count(line.Key) != 0 ||
            (!passCodecKeys && kCodecKeys.count(line.Key) != 0)) {
            continue;
        }
        ApplyOption(line.Key, line.Value);
    }
}

void TCustomTranscoder::ApplyOption(const std::string& name, const std::string& value) {
    if (!ApplyOptionRow(*this, name, value)) {
        // Everything else belongs to the libraries, or to nobody (ignored without a word).
        SetGenericOption(name, value);
    }
}

bool TCustomTranscoder::AddFrameHook(const std::vector<std::string>& words) {
    return m_hookChain->Add(words);
}

void TCustomTranscoder::NewStream(TMediaKind kind) {
    if (m_outputFiles.empty()) {
        throw EngineException("At least one output file must be specified");
    }
    TOutputFile& output = m_outputFiles.back();
    if (kind == TMediaKind::Video) {
        newVideoStream(output);
    } else if (kind == TMediaKind::Audio) {
        newAudioStream(output);
    } else {
        newSubtitleStream(output);
    }
}

} // namespace kestrel
