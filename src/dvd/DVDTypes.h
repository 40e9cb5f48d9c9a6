/* The records exchanged with the DVD plug-in library, and its exports. Plain C layouts: the
 * library and the program may be built apart. */
#ifndef KESTREL_DVD_TYPES_H
#define KESTREL_DVD_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TDVDAudioEntry {
    int32_t Reserved0;
    int32_t StreamId; /* the DVD sub-stream number, 128 for the first AC-3 stream */
    char LanguageCode[4]; /* ISO 639-1 as the disc gives it ("en"); empty when it gives none */
    int32_t Channels;     /* 0 when the disc does not say */
    uint8_t Reserved16[4];
    char Language[64]; /* zero-terminated unless it fills the field */
} TDVDAudioEntry;

typedef struct TDVDSubtitleEntry {
    int32_t Reserved0;
    int32_t StreamId; /* 32 for the first subpicture stream */
    char LanguageCode[4];
    char Language[64];
} TDVDSubtitleEntry;

typedef struct TDVDTitleInfo {
    double LengthSeconds;    /* 0 */
    int32_t VideoStreamType; /* 8: 1 MPEG-1, 2 MPEG-2 */
    int32_t Reserved12;
    int32_t Width;  /* 16 */
    int32_t Height; /* 20 */
    int32_t AspectX; /* 24: the display aspect, 4:3 or 16:9; 0:0 when unknown */
    int32_t AspectY; /* 28 */
    int32_t AudioCount;          /* 32, at most 8 */
    TDVDAudioEntry Audio[8];     /* 36 */
    int32_t SubtitleCount;       /* 708, at most 32 */
    TDVDSubtitleEntry Subtitle[32]; /* 712 */
    int32_t ChapterCount;        /* 3144 */
    uint8_t Reserved3148[812];
} TDVDTitleInfo;

typedef struct TDVDParam {
    int32_t TitleIndex; /* from 0 */
    int32_t Field2;
    int32_t Field3;
    int32_t AudioStreamId;    /* 0: the title's first audio stream */
    int32_t SubtitleStreamId; /* 0: none */
    int32_t Field6;
    int32_t Field7;
} TDVDParam;

/* The streams a title stream keeps as tracks. Bit n of AudioMask keeps the title's audio stream
 * whose id ends in n (0x80 + n, 0x88 + n, 0xA0 + n or 0xC0 + n), bit n of SubtitleMask the
 * subpicture stream 0x20 + n. A zero mask keeps the TDVDParam's single stream of that kind. */
typedef struct TDVDTrackSet {
    uint32_t AudioMask;
    uint32_t SubtitleMask;
} TDVDTrackSet;

/* What an open title stream holds beyond its bytes. */
typedef struct TDVDStreamInfo {
    TDVDTitleInfo Title;       /* the stream's title, as DVDGetTitle describes it */
    int32_t HasPalette;        /* 0: the disc gives no subpicture colours */
    uint32_t Palette[16];      /* 0x00RRGGBB */
    int32_t FirstChapter;      /* the stream's first chapter, from 1 */
    int32_t ChapterCount;      /* chapters in the stream, at most 99 */
    /* Seconds from the stream's start, as the tables give them: each chapter's start, then the
     * stream's end. */
    double ChapterStarts[100];
} TDVDStreamInfo;

/* The exports. */
typedef int (*TDVDInitialize)(const char* init);
typedef int (*TDVDEnumTitle)(const char* root);
typedef int (*TDVDGetTitle)(int index, TDVDTitleInfo* info);
typedef int (*TDVDSetParam)(const TDVDParam* param);
typedef int (*TDVDGetLibVersion)(void);
/* Chapters from and to (from 1) of the next stream; 0, 0 for the whole title. */
typedef int (*TDVDSetChapters)(int from, int to);
/* The title chosen by the last DVDSetParam as one MPEG program stream. */
typedef void* (*TDVDStreamOpen)(const char* root);
/* The title, streams and chapters (from 1; 0, 0 for all) given here, whatever DVDSetParam and
 * DVDSetChapters chose: several streams of one process may each read their own title. */
typedef void* (*TDVDStreamOpenTitle)(const char* root, const TDVDParam* param, int from, int to);
/* As DVDStreamOpenTitle, keeping the track set's streams. */
typedef void* (*TDVDStreamOpenTracks)(const char* root, const TDVDParam* param, int from, int to,
                                      const TDVDTrackSet* tracks);
/* Fills the record for an open stream; 0 when it cannot. */
typedef int (*TDVDStreamDescribe)(void* stream, TDVDStreamInfo* info);
typedef int (*TDVDStreamRead)(void* stream, uint8_t* buffer, int size);
typedef int64_t (*TDVDStreamSeek)(void* stream, int64_t offset, int whence);
typedef int64_t (*TDVDStreamSize)(void* stream);
typedef void (*TDVDStreamClose)(void* stream);
/* The length in seconds of each chapter of a listed title, in order, as the tables give them;
 * fills at most capacity entries and returns the title's chapter count, 0 when it cannot tell. */
typedef int (*TDVDGetChapterLengths)(int index, double* seconds, int capacity);
/* The subpicture colours of the title of the last DVDSetParam: 16 entries 0x00RRGGBB. */
typedef int (*TDVDGetPalette)(uint32_t* rgb16);
/* The subpicture colours of a title (from 0) of the listed disc. */
typedef int (*TDVDGetTitlePalette)(int index, uint32_t* rgb16);
/* The plug-in's last message on the calling thread (an unreadable disc, an encrypted one).
 * Streams keep their disc open; any export may be called from any thread. */
typedef const char* (*TDVDLastMessage)(void);
/* Where the plug-in's own log lines go (level 0 information, 1 error, 2 warning, 3 debug). */
typedef void (*TDVDLogCallback)(int level, const char* line);
typedef void (*TDVDSetLogCallback)(TDVDLogCallback callback);

#ifdef __cplusplus
}

static_assert(sizeof(TDVDAudioEntry) == 84, "DVD audio entries are 84 bytes");
static_assert(sizeof(TDVDSubtitleEntry) == 76, "DVD subtitle entries are 76 bytes");
static_assert(offsetof(TDVDTitleInfo, VideoStreamType) == 8);
static_assert(offsetof(TDVDTitleInfo, Width) == 16);
static_assert(offsetof(TDVDTitleInfo, Height) == 20);
static_assert(offsetof(TDVDTitleInfo, AspectX) == 24);
static_assert(offsetof(TDVDTitleInfo, AudioCount) == 32);
static_assert(offsetof(TDVDTitleInfo, Audio) == 36);
static_assert(offsetof(TDVDAudioEntry, StreamId) == 4);
static_assert(offsetof(TDVDAudioEntry, LanguageCode) == 8);
static_assert(offsetof(TDVDAudioEntry, Channels) == 12);
static_assert(offsetof(TDVDAudioEntry, Language) == 20);
static_assert(offsetof(TDVDTitleInfo, SubtitleCount) == 708);
static_assert(offsetof(TDVDTitleInfo, Subtitle) == 712);
static_assert(offsetof(TDVDSubtitleEntry, StreamId) == 4);
static_assert(offsetof(TDVDSubtitleEntry, LanguageCode) == 8);
static_assert(offsetof(TDVDSubtitleEntry, Language) == 12);
static_assert(offsetof(TDVDTitleInfo, ChapterCount) == 3144);
static_assert(sizeof(TDVDTitleInfo) == 3960, "DVD title information is 3960 bytes");
static_assert(sizeof(TDVDParam) == 28);
#endif

#endif
