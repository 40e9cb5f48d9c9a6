/*
 * Copies chapter marks from the first input that has any into each output that has none, shifted
 * into the output's own time and trimmed to its span. Each kept chapter is allocated with the
 * library's allocator, gets its id and a copy of its metadata, and is appended to the output
 * context's chapter array. The chapter count is written to the context only after the loop, so a
 * failed append leaves that output with no chapters.
 */
#include "Chapters.h"

#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {
namespace {

// The first input whose context has at least one chapter wins; null when no input has any, and
// then no output is touched.
const AVFormatContext* chapterSource(const std::vector<TInputFile>& inputs) {
    for (const TInputFile& input : inputs) {
        if (input.Context && input.Context->nb_chapters > 0) {
            return input.Context.get();
        }
    }
    return nullptr;
}

} // namespace

void CopyChapters(const std::vector<TInputFile>& inputs, std::vector<TOutputFile>& outputs,
                  std::int64_t startUs, std::int64_t lengthUs) {
    const AVFormatContext* source = chapterSource(inputs);
    if (source == nullptr) {
        return;
    }
    // Example: an input starting at 2,000,000 µs with startUs 5,000,000 gives origin 7,000,000, so
    // a chapter at 10 s in the input lands at 3 s in the output.
    const std::int64_t origin =
        (source->start_time != AV_NOPTS_VALUE ? source->start_time : 0) + startUs;
    for (TOutputFile& output : outputs) {
        AVFormatContext* context = output.Context.get();
        // An output that already has chapters keeps its own.
        if (context == nullptr || context->nb_chapters > 0) {
            continue;
        }
        int count = 0;
        for (unsigned i = 0; i < source->nb_chapters; ++i) {
            const AVChapter* from = source->chapters[i];
            const std::int64_t start =
                av().util.av_rescale_q(from->start, from->time_base, AV_TIME_BASE_Q) - origin;
            std::int64_t end =
                av().util.av_rescale_q(from->end, from->time_base, AV_TIME_BASE_Q) - origin;
            // INT64_MAX means no length limit, so the end is only clipped when a length is set.
            if (lengthUs != INT64_MAX) {
                end = std::min(end, lengthUs);
            }
            // Drops chapters that end at or before the output's start, and those clipped to
            // nothing: with lengthUs 3 s, a chapter from 4 s to 6 s gets end 3 s and is skipped.
            if (end <= std::max<std::int64_t>(start, 0)) {
                continue;
            }
            auto* chapter = static_cast<AVChapter*>(av().util.av_mallocz(sizeof(AVChapter)));
            if (chapter == nullptr) {
                break;
            }
            chapter->id = from->id;
            chapter->time_base = AV_TIME_BASE_Q;
            // A chapter that began before the output's start but runs into it starts at zero.
            chapter->start = std::max<std::int64_t>(start, 0);
            chapter->end = end;
            av().util.av_dict_copy(&chapter->metadata, from->metadata, 0);
            av().util.av_dynarray_add(&context->chapters, &count, chapter);
            // A null array after the append means the append failed; the chapter is not in the
            // array, so it is freed here and the count is zeroed.
            if (context->chapters == nullptr) {
                av().util.av_dict_free(&chapter->metadata);
                av().util.av_free(chapter);
                count = 0;
                break;
            }
        }
        context->nb_chapters = static_cast<unsigned>(count);
    }
}

} // namespace kestrel
