/*
 * Reports a batch's progress either as text for people or as JSON lines for programs, and escapes
 * text into JSON strings for the other command files. TProgressReport's public outcome calls count
 * each outcome and then hand it to the subclass's tell hooks, and Ended hands over the totals only
 * once. The text report draws progress on standard error, rewriting one line on a terminal, and
 * prints each finished output path to standard output. The JSON report writes one flushed object
 * per line to standard output, from a begin record written at construction to a batch record of
 * totals.
 */
#include "ProgressReport.h"

#include "common/TimeText.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace kestrel::cli {
namespace {

// Only '/' separates folders here, so a path with no slash is returned whole.
std::string shortName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Lead bytes C0 and C1 are refused, as they could only start overlong two-byte forms, and 80
    // to BF and F5 upward start nothing; E2 82 AC gives length 3 with code 20AC.
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before any continuation byte is read.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

bool isUtf8(const std::string& text) {
    // ASCII bytes advance by one and valid sequences by their length; the first invalid byte makes
    // the text not UTF-8, and empty text counts as UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (const std::size_t length = utf8Length(text, i); length > 0) {
            i += length;
        } else {
            return false;
        }
    }
    return true;
}

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Each three bytes make four digits; a final group of one or two bytes is padded with "=",
    // e.g. four bytes give eight digits ending "==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return text;
}

// "name":"text" and, for a name that is not UTF-8 (whose text shows U+FFFD in place of some
// bytes), "name_bytes" with its exact bytes in base64; null when there is no name.
std::string nameFields(const char* name, const std::string& path) {
    // The leading comma makes the result ready to append after other members, as head() does; an
    // empty path prints null and, being valid UTF-8, gets no bytes field.
    std::string text =
        ",\"" + std::string(name) + "\":" + (path.empty() ? "null" : JsonString(path));
    if (!isUtf8(path)) {
        text += ",\"" + std::string(name) + "_bytes\":\"" + base64(path) + "\"";
    }
    return text;
}

std::string number(double value, int decimals) {
    // Infinity and NaN have no JSON form, so they print null.
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class TTextReport : public TProgressReport {
public:
    explicit TTextReport(bool quiet) : m_quiet(quiet) {}

    void Started(const TReportTask&) override {}

    void Progress(const TReportTask& task, const TReportProgress& progress) override {
        if (m_quiet) {
            return;
        }
        // E.g. "[2/5] film.mkv  47%  30 fps" followed by the times; the percent is cut to a whole
        // number, a negative fps is left out and a negative time left shows "?".
        std::string line = "[" + std::to_string(task.Index + 1) + "/" + std::to_string(task.Count) +
                           "] " + shortName(task.Input) + "  " +
                           std::to_string(static_cast<int>(progress.Percent)) + "%";
        if (progress.Fps >= 0) {
            line += "  " + std::to_string(progress.Fps) + " fps";
        }
        line += "  elapsed " + FormatDuration(static_cast<std::int64_t>(progress.ElapsedSeconds)) +
                "  left " +
                (progress.LeftSeconds >= 0
                     ? FormatDuration(static_cast<std::int64_t>(progress.LeftSeconds))
                     : std::string("?"));
        if (m_terminal) {
            // On a terminal the carriage return and padding to 78 columns overwrite the previous
            // update, covering any longer one; elsewhere each update is a line of its own.
            std::fprintf(stderr, "\r%-78s", line.c_str());
            // Records that the cursor is left mid-line, so endLine ends that line before any other
            // output.
            m_lineOpen = true;
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::fflush(stderr);
    }

protected:
    void tellFinished(const TReportTask& task, double, std::int64_t) override {
        endLine();
        // Standard output gets nothing from this report but these paths, one per line.
        std::printf("%s\n", task.Output.c_str());
        std::fflush(stdout);
    }

    // A failure prints no message here; only the open progress line is ended.
    void tellFailed(const TReportTask&, const std::string&) override { endLine(); }

    void tellUnfinished(const TReportTask&, const char* state, const char*,
                        const std::string& message) override {
        endLine();
        // A stopped task's message goes to standard error as an error's does; a skipped one is
        // no error, so -q leaves it out.
        if (!m_quiet && std::string_view(state) == "skipped" && !message.empty()) {
            std::fprintf(stderr, "kestrel-cli: %s\n", message.c_str());
        }
    }

    void tellEnded(const TReportCounts&) override { endLine(); }

private:
    void endLine() {
        if (m_lineOpen) {
            std::fprintf(stderr, "\n");
            m_lineOpen = false;
        }
    }

    bool m_quiet;
    // Checked once at construction; with standard error redirected away from a terminal, progress
    // prints line by line.
    bool m_terminal = ::isatty(STDERR_FILENO) != 0;
    bool m_lineOpen = false;
};

class TJsonReport : public TProgressReport {
public:
    TJsonReport() {
        // The begin record is written as soon as the report is made, before any task starts.
        write("{\"state\":\"begin\",\"version\":" + std::to_string(kJsonReportVersion) + "}");
    }

    void Started(const TReportTask& task) override { write(head("started", task) + "}"); }

    void Progress(const TReportTask& task, const TReportProgress& progress) override {
        // Negative fps, speed, time left and duration mean not known and print null; the percent
        // keeps one decimal.
        write(head("progress", task) + ",\"percent\":" + number(progress.Percent, 1) +
              ",\"fps\":" + (progress.Fps >= 0 ? std::to_string(progress.Fps) : "null") +
              ",\"speed\":" + (progress.Speed >= 0 ? number(progress.Speed, 3) : "null") +
              ",\"elapsed\":" + number(progress.ElapsedSeconds, 3) + ",\"left\":" +
              (progress.LeftSeconds >= 0 ? number(progress.LeftSeconds, 3) : "null") +
              ",\"bytes\":" + std::to_string(progress.Bytes) +
              ",\"position\":" + number(progress.PositionSeconds, 3) + ",\"duration\":" +
              (progress.DurationSeconds >= 0 ? number(progress.DurationSeconds, 3) : "null") + "}");
    }

protected:
    void tellFinished(const TReportTask& task, double elapsedSeconds, std::int64_t bytes) override {
        write(head("finished", task) + ",\"elapsed\":" + number(elapsedSeconds, 3) +
              ",\"bytes\":" + std::to_string(bytes) + "}");
    }

    void tellFailed(const TReportTask& task, const std::string& message) override {
        write(head("failed", task) + ",\"message\":" + JsonString(message) + "}");
    }

    void tellUnfinished(const TReportTask& task, const char* state, const char* reasonCode,
                        const std::string& message) override {
        // The state is "stopped" or "skipped" as passed by TProgressReport, with the reason code
        // beside the message.
        write(head(state, task) + ",\"reason\":" + JsonString(reasonCode) +
              ",\"message\":" + JsonString(message) + "}");
    }

    void tellEnded(const TReportCounts& counts) override {
        write("{\"state\":\"batch\",\"finished\":" + std::to_string(counts.Finished) +
              ",\"failed\":" + std::to_string(counts.Failed) +
              ",\"stopped\":" + std::to_string(counts.Stopped) +
              ",\"skipped\":" + std::to_string(counts.Skipped) + "}");
    }

private:
    static std::string head(const char* state, const TReportTask& task) {
        std::string text = std::string("{\"state\":\"") + state + "\"";
        // The index is 0-based and printed 1-based; a negative index or count prints null.
        text += ",\"task\":" + (task.Index >= 0 ? std::to_string(task.Index + 1) : "null");
        text += ",\"tasks\":" + (task.Count >= 0 ? std::to_string(task.Count) : "null");
        return text + nameFields("input", task.Input) + nameFields("output", task.Output);
    }

    static void write(const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushing each line lets a reading program see it at once, even through a pipe.
        std::fflush(stdout);
    }
};

} // namespace

void TProgressReport::Finished(const TReportTask& task, double elapsedSeconds, std::int64_t bytes) {
    // Each outcome is counted before its hook is called, so the totals passed to tellEnded include
    // every reported task.
    ++m_counts.Finished;
    tellFinished(task, elapsedSeconds, bytes);
}

void TProgressReport::Failed(const TReportTask& task, const std::string& message) {
    ++m_counts.Failed;
    tellFailed(task, message);
}

void TProgressReport::Stopped(const TReportTask& task, const char* reasonCode,
                              const std::string& message) {
    ++m_counts.Stopped;
    tellUnfinished(task, "stopped", reasonCode, message);
}

void TProgressReport::Skipped(const TReportTask& task, const char* reasonCode,
                              const std::string& message) {
    ++m_counts.Skipped;
    tellUnfinished(task, "skipped", reasonCode, message);
}

void TProgressReport::Ended() {
    // The totals are reported once; later calls do nothing.
    if (!m_ended) {
        m_ended = true;
        tellEnded(m_counts);
    }
}

std::unique_ptr<TProgressReport> MakeTextReport(bool quiet) {
    return std::make_unique<TTextReport>(quiet);
}

std::unique_ptr<TProgressReport> MakeJsonReport() {
    return std::make_unique<TJsonReport>();
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else if (c < 0x80) {
            quoted += static_cast<char>(c);
        } else if (const std::size_t length = utf8Length(text, i); length > 0) {
            quoted.append(text, i, length);
            i += length;
            continue;
        } else {
            quoted += "\\ufffd";
        }
        ++i;
    }
    return quoted + "\"";
}

} // namespace kestrel::cli
