// Helpers shared by the tests: private temporary folders, environment overrides, file access.
#pragma once

#include "common/MessageBoxes.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or, with nothing, removes) an environment variable for the scope's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Standard output of a shell command; fails the test when it cannot run.
std::string RunCommand(const std::string& command);

// What a run of a command-line program left.
struct CliRun {
    int status; // the exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

// Runs the program with the arguments (shell words), its settings in dir/config and its home in
// dir/home, so no test touches real user data.
CliRun RunCli(const std::string& program, const TempDir& dir, const std::string& arguments);

// The first picture of a video file as 8-bit grey levels, row after row; empty when none decodes.
std::string FirstPictureGrey(const std::string& path);

// An axis-aligned box of pixels; empty when Width or Height is 0.
struct PixelBox {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The first picture of a video file measured: its stored size, its sample aspect (1:1 when the
// file does not say), where the bright picture lies inside the frame (the black bars excluded)
// and where the dark shape inside that picture lies.
struct PictureMeasure {
    int Width = 0;
    int Height = 0;
    int SarNum = 1;
    int SarDen = 1;
    PixelBox Bright;
    PixelBox DarkInside;
    double Sar() const { return static_cast<double>(SarNum) / SarDen; }
    // The displayed width over the height of a box of stored pixels.
    double DisplayShape(const PixelBox& box) const {
        return box.Height > 0 ? box.Width * Sar() / box.Height : 0;
    }
};
PictureMeasure MeasureFirstPicture(const std::string& path);

// The main frequency in hertz of a media file's first audio stream, from its zero crossings; 0
// when no audio decodes.
double ToneOf(const std::string& path);

// Records every message box shown and answers each with Answer.
class RecordingMessages : public IMessageBoxes {
public:
    explicit RecordingMessages(TMessageResult answer = TMessageResult::Yes) : Answer(answer) {}
    TMessageResult Show(const std::string& text, const std::string& caption, TMessageButtons,
                        TMessageIcon icon) override {
        Texts.push_back(text);
        Captions.push_back(caption);
        Icons.push_back(icon);
        return Answer;
    }
    std::vector<std::string> Texts;
    std::vector<std::string> Captions;
    std::vector<TMessageIcon> Icons;
    TMessageResult Answer;
};

// A file of the media the tests generate at set-up.
inline std::string MediaPath(const std::string& name) {
    return std::string(KESTREL_TEST_MEDIA_DIR) + "/" + name;
}

} // namespace kestrel::test

namespace kestrel::test {

// Switches the C library's number formatting to German (comma as decimal point) for the scope's
// lifetime, from the locale compiled into the build tree.
class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    ~ScopedCommaLocale();
    bool active() const { return m_active; }

private:
    ScopedEnv m_path;
    std::string m_saved;
    bool m_active = false;
};

// 0.5 printed by the C library, to show which decimal point is in force.
std::string StrFormatFloatProbe();

} // namespace kestrel::test
