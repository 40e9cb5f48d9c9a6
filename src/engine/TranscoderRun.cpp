// Starting a task, the five stages of its conversion, clean-up and the end report.
#include "Conversion.h"
#include "EngineLogger.h"
#include "MediaApi.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

void TCustomTranscoder::Start() {
    if (m_working || m_terminated) {
        return;
    }
    if (m_outputFiles.empty() || m_inputFiles.empty()) {
        const char* message = m_outputFiles.empty() ? "At least one output file must be specified"
                                                    : "At least one input file must be specified";
        cleanUp();
        recordError(message);
        finish();
        return;
    }
    m_working = true;
    m_stopRequested = false;
    m_finished = false;
    m_terminated = false;
    convert();
}

void TCustomTranscoder::convert() {
    try {
        m_conversion = std::make_unique<TConversion>(*this);
        m_conversion->Transcode();
        m_finished = !m_stopRequested;
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    try {
        if (m_conversion) {
            m_conversion->CloseCodecs();
        }
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    try {
        cleanUp();
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    finish();
}

void TCustomTranscoder::cleanUp() {
    m_conversion.reset();
    for (TOutputFile& output : m_outputFiles) {
        output.Streams.clear();
        output.Context.reset(); // closes the file
        // An output that never got a byte (its encoder failed to open, the task never ran)
        // would only confuse; anything with content is kept, even when stopped early.
        struct stat info {};
        if (::stat(output.FileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_size == 0) {
            ::unlink(output.FileName.c_str());
        }
    }
    m_outputFiles.clear();
    m_inputFiles.clear();
}

void TCustomTranscoder::finish() {
    m_working = false;
    m_terminated = true;
    if (m_onTerminate) {
        m_onTerminate(*this);
    }
}

} // namespace kestrel
