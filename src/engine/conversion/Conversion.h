// The tables of one running conversion: input and output streams and what connects them.
#pragma once

#include "AudioConverter.h"
#include "ConversionTask.h"
#include "Decoder.h"
#include "DecodingStages.h"
#include "Demuxer.h"
#include "Encoder.h"
#include "EncoderThread.h"
#include "Muxer.h"
#include "OutputFile.h"
#include "VideoFilter.h"
#include "VideoSync.h"
#include "engine/media/EngineException.h"
#include "engine/media/FFmpegPtr.h"
#include "engine/media/SubtitleBurner.h"
#include "engine/options/TranscoderSettings.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// A figure one thread writes while others read it (progress, the read loop's choices); copyable so
// that the tables can be built by value before the threads start.
template <class T> struct TSharedFigure : std::atomic<T> {
    TSharedFigure() : std::atomic<T>(T()) {}
    TSharedFigure(const TSharedFigure& other) : std::atomic<T>(other.load()) {}
    TSharedFigure& operator=(const TSharedFigure& other) {
        this->store(other.load());
        return *this;
    }
    using std::atomic<T>::operator=;
};

struct TInputStream {
    int FileIndex = 0;
    AVStream* Stream = nullptr;
    std::unique_ptr<TDecoder> Decoder; // when DecodingNeeded
    const AVCodec* DecoderCodec = nullptr;
    bool DecodingNeeded = false;
    bool Discard = true;                   // used by no output
    std::int64_t NextPts = AV_NOPTS_VALUE; // microseconds
    std::int64_t Pts = 0;                  // microseconds
    bool IsStart = true;
    bool PastRecording = false;
    std::int64_t StartClock = 0; // native-rate reading
    bool Flushed = false;
    // Decoding and the pictures' way to the encoders on threads of their own; none when the
    // reading thread decodes. While they run, the decoding thread alone uses Pts, NextPts,
    // IsStart and the decoder, the picture thread alone PicturePts; the reading thread keeps the
    // packets' own time stamps in ReadPts and ReadNextPts.
    std::unique_ptr<TDecodingStages> Stage;
    std::int64_t PicturePts = 0;
    std::int64_t ReadPts = 0;
    std::int64_t ReadNextPts = AV_NOPTS_VALUE;
    std::int64_t ReadTime() const { return Stage ? ReadPts : Pts; }
    std::int64_t ReadNextTime() const { return Stage ? ReadNextPts : NextPts; }
};

struct TInputFileState {
    int FirstStream = 0;
    int StreamCount = 0;
    bool EndOfFile = false;
    bool NoPacket = false;
};

struct TOutputStream {
    int FileIndex = 0;
    TOutputStreamSpec* Spec = nullptr;
    int SourceIndex = -1; // input stream
    int SyncIndex = -1;
    bool Encoding() const { return !Spec->Copy; }
    AVCodecContext* Encoder() const { return Spec->Encoder.get(); }
    AVStream* Stream() const { return Spec->Stream; }

    // Video: decoded pictures go through this graph, then the sync, on their way to the encoder.
    std::unique_ptr<TVideoFilter> Filter;
    std::unique_ptr<TVideoSync> Sync;
    // Audio: converted to the encoder's format and rate, then gathered into whole frames.
    std::unique_ptr<TAudioConverter> Audio;

    TSharedFigure<std::int64_t> FrameNumber;
    TSharedFigure<double> OutputTime; // seconds reached so far
    std::vector<int> JoinSources;     // joining: the source stream in each input, in order
    bool EncoderOpen = false;
    std::unique_ptr<TEncoder> EncoderStage; // once the encoder is open
    // Encoding on a thread of its own; none when encoding runs inline.
    std::unique_ptr<TEncoderThread> EncoderThread;
    // Fed by its source's decoding thread, which only queues frames for the encoder: the
    // reading thread takes the packets and writes them.
    bool Staged = false;
};

// What a conversion is given at start. The settings are a copy: changing the task's options
// while it converts does not reach the stages.
struct TConversionSetup {
    TPendingSettings Settings;
    std::vector<TInputFile>& InputFiles;
    std::vector<TOutputFile>& OutputFiles;
    bool Join = false;                      // the inputs feed the outputs one after another
    std::optional<std::string> ScalerFlags; // the task's scaler flags, for every scaler
    std::int64_t TotalDuration = -1;
    std::int64_t ProgressInterval = 500000;
};

// The scheduler of one conversion: builds the stream tables, starts the stage threads, reads
// the inputs and writes the outputs.
struct TConversion {
    TConversion(IConversionTask& task, TConversionSetup setup)
        : Task(task), Settings(std::move(setup.Settings)), InputFiles(setup.InputFiles),
          OutputFiles(setup.OutputFiles), Join(setup.Join),
          ScalerFlags(std::move(setup.ScalerFlags)), TotalDuration(setup.TotalDuration),
          ProgressInterval(setup.ProgressInterval) {}

    void Transcode();
    void CloseCodecs();

    IConversionTask& Task;
    const TPendingSettings Settings;
    std::vector<TInputFile>& InputFiles;
    std::vector<TOutputFile>& OutputFiles;
    const bool Join;
    const std::optional<std::string> ScalerFlags;
    const std::int64_t TotalDuration;
    const std::int64_t ProgressInterval;
    std::vector<TInputStream> Inputs;
    std::vector<TInputFileState> Files;
    std::vector<TDemuxer> Demuxers; // one per input file
    std::vector<TOutputStream> Outputs;
    std::vector<TMuxer> Muxers; // one per output file
    int CurrentFile = 0;        // joining: the input being read
    std::string ReadError;      // the first input that failed to read before its end
    int BurnSource = -1;        // the input subtitle stream drawn into the video, or -1
    TSubtitleBurner Burner;
    bool BurnRefused = false; // the video has a layout subtitles cannot be drawn into
    // Burning: decoded pictures wait until the subtitles muxed after them have been read.
    struct THeldFrame {
        FramePtr Frame;
        std::int64_t Pts = 0;
        int IstIndex = 0;
    };
    std::deque<THeldFrame> HeldFrames;
    std::int64_t MuxClock = INT64_MIN; // the latest time read from an audio or subtitle stream
    std::int64_t StartClock = 0;
    std::int64_t LastReport = 0;
    std::int64_t StartTime = 0;     // output-side start, microseconds
    std::int64_t RecordingTime = 0; // INT64_MAX when not set
    std::int64_t VideoBytes = 0;
    std::int64_t AudioBytes = 0;
    std::int64_t HeaderBytes = 0;
    std::atomic<int> Duplicated{0};
    std::atomic<int> Dropped{0};
    int ReportedDuplicated = 0;
    int ReportedDropped = 0;
    double ReportedTime = 0; // seconds, the last current time reported
    PacketPtr Packet;
    PacketPtr CopiedPacket;
    std::unique_ptr<std::FILE, FileCloser> VStats; // video statistics, opened on first use

private:
    void buildTables();
    void mapStreams();
    // Picks the picture-subtitle stream to draw into the video when that was asked for.
    void chooseBurnSource();
    void prepareStream(TOutputStream& ost);
    void openCodecs();
    void writeHeaders();
    void mainLoop();
    void flush();
    // Joining: the current input has ended; true when another one follows.
    bool switchInput();

    // Frame processing.
    void processPacket(TInputStream& ist, int istIndex, AVPacket* packet);
    // With no packet, drains the decoder, and with endGraphs also the filter graphs it feeds.
    void decodeAndDeliver(TInputStream& ist, int istIndex, AVPacket* packet, bool endGraphs = true);
    // Raises the decoding error with the exit-on-error option, else logs it and goes on.
    void decodingFailed(const TInputStream& ist, int error);
    // Draws subtitles, runs the hooks and hands the picture to the video outputs.
    void sendVideo(TInputStream& ist, int istIndex, AVFrame* frame, std::int64_t ptsUs);
    // Sends the held pictures the mux clock has passed, or all of them.
    void releaseHeldFrames(bool all);
    void deliverVideo(TInputStream& ist, int istIndex, AVFrame* frame, std::int64_t ptsUs);
    // Lets the filter graphs fed by the stream give up what they still hold.
    void drainGraphs(int istIndex, std::int64_t ptsUs);
    void videoOut(TOutputStream& ost, AVFrame* frame, std::int64_t ptsUs);
    void deliverAudio(TInputStream& ist, int istIndex, AVFrame* frame);
    void audioOut(TOutputStream& ost, TInputStream& ist, AVFrame* frame);
    void encodeAudioFrames(TOutputStream& ost, bool draining);
    void copyPacket(TOutputStream& ost, TInputStream& ist, const AVPacket* packet);
    // Encodes the frame (with nullptr, drains the encoder) and writes what comes out, on the
    // stream's encoder thread when it has one.
    void encodeAndWrite(TOutputStream& ost, AVFrame* frame);
    // The writing thread's part: statistics, then the muxer.
    void packetEncoded(TOutputStream& ost, AVPacket* packet);
    // Starts the encoder threads of the video and audio outputs.
    void startEncoderThreads();
    // Starts a decoding thread for each decoded video input whose outputs all encode on threads.
    void startDecodingThreads();
    // The decoding thread's part for one packet (nullptr: the end of the stream).
    void decodeStaged(TInputStream& ist, int istIndex, AVPacket* packet);
    // The picture thread's part for one hooked picture (nullptr: the end of the stream).
    void pictureStaged(TInputStream& ist, int istIndex, AVFrame* frame, std::int64_t ptsUs);
    // The reading thread's part for a packet of a stream decoded on its own thread.
    void sendToStage(TInputStream& ist, AVPacket* packet);
    // Writes what the encoder threads of staged outputs have made so far.
    void writeStagedPackets();
    // A packet's processing failed: raised with the exit-on-error option, else logged.
    void packetFailed(const TInputStream& ist, const EngineException& error);
    void writePacket(TOutputStream& ost, AVPacket* packet);
    void writeVideoStatistics(TOutputStream& ost, const AVPacket* packet);
    void flushEncoders();

    // Progress.
    void report(int fileIndex, bool final);
    std::int64_t outputSize() const;
};

} // namespace kestrel
