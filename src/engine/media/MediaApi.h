// Function tables of the run-time loaded libraries. Each list is written once and expanded three
// times (declare, resolve, clear); every pointer is typed from the library's own prototype, so a
// signature can never drift from the headers.
#pragma once

#include "FFmpegHeaders.h"

// X(name): an exported function. V(name, type): an exported variable of that type.
#define KESTREL_AVUTIL_API(X, V)                                                                   \
    X(avutil_version)                                                                              \
    X(av_log)                                                                                      \
    X(av_log_set_callback)                                                                         \
    X(av_log_set_level)                                                                            \
    X(av_log_get_level)                                                                            \
    X(av_strerror)                                                                                 \
    X(av_malloc)                                                                                   \
    X(av_mallocz)                                                                                  \
    X(av_free)                                                                                     \
    X(av_freep)                                                                                    \
    X(av_strdup)                                                                                   \
    X(av_dynarray_add)                                                                             \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_unref)                                                                              \
    X(av_frame_ref)                                                                                \
    X(av_frame_clone)                                                                              \
    X(av_frame_get_buffer)                                                                         \
    X(av_frame_make_writable)                                                                      \
    X(av_frame_is_writable)                                                                        \
    X(av_frame_move_ref)                                                                           \
    X(av_frame_copy_props)                                                                         \
    X(av_dict_get)                                                                                 \
    X(av_dict_set)                                                                                 \
    X(av_dict_set_int)                                                                             \
    X(av_dict_copy)                                                                                \
    X(av_dict_count)                                                                               \
    X(av_dict_free)                                                                                \
    X(av_opt_set)                                                                                  \
    X(av_opt_set_int)                                                                              \
    X(av_opt_set_double)                                                                           \
    X(av_opt_set_q)                                                                                \
    X(av_opt_set_bin)                                                                              \
    X(av_opt_set_dict)                                                                             \
    X(av_opt_set_defaults)                                                                         \
    X(av_opt_get)                                                                                  \
    X(av_opt_find)                                                                                 \
    X(av_opt_find2)                                                                                \
    X(av_opt_next)                                                                                 \
    X(av_opt_copy)                                                                                 \
    X(av_rescale)                                                                                  \
    X(av_rescale_rnd)                                                                              \
    X(av_rescale_q)                                                                                \
    X(av_rescale_q_rnd)                                                                            \
    X(av_compare_ts)                                                                               \
    X(av_gcd)                                                                                      \
    X(av_reduce)                                                                                   \
    X(av_d2q)                                                                                      \
    X(av_find_nearest_q_idx)                                                                       \
    X(av_get_pix_fmt)                                                                              \
    X(av_get_pix_fmt_name)                                                                         \
    X(av_pix_fmt_desc_get)                                                                         \
    X(av_get_sample_fmt)                                                                           \
    X(av_get_sample_fmt_name)                                                                      \
    X(av_get_bytes_per_sample)                                                                     \
    X(av_sample_fmt_is_planar)                                                                     \
    X(av_get_packed_sample_fmt)                                                                    \
    X(av_samples_get_buffer_size)                                                                  \
    X(av_samples_alloc)                                                                            \
    X(av_channel_layout_default)                                                                   \
    X(av_channel_layout_from_mask)                                                                 \
    X(av_channel_layout_from_string)                                                               \
    X(av_channel_layout_copy)                                                                      \
    X(av_channel_layout_compare)                                                                   \
    X(av_channel_layout_describe)                                                                  \
    X(av_channel_layout_uninit)                                                                    \
    X(av_get_media_type_string)                                                                    \
    X(av_get_picture_type_char)                                                                    \
    X(av_parse_video_size)                                                                         \
    X(av_parse_video_rate)                                                                         \
    X(av_parse_time)                                                                               \
    X(av_pix_fmt_desc_next)                                                                        \
    X(av_get_bits_per_pixel)                                                                       \
    X(av_get_sample_fmt_string)                                                                    \
    X(av_image_alloc)                                                                              \
    X(av_image_fill_arrays)                                                                        \
    X(av_image_copy)                                                                               \
    X(av_image_get_buffer_size)                                                                    \
    X(av_audio_fifo_alloc)                                                                         \
    X(av_audio_fifo_free)                                                                          \
    X(av_audio_fifo_write)                                                                         \
    X(av_audio_fifo_read)                                                                          \
    X(av_audio_fifo_drain)                                                                         \
    X(av_audio_fifo_size)                                                                          \
    X(av_samples_set_silence)                                                                      \
    X(av_fifo_alloc2)                                                                              \
    X(av_fifo_write)                                                                               \
    X(av_fifo_read)                                                                                \
    X(av_fifo_can_read)                                                                            \
    X(av_fifo_freep2)                                                                              \
    X(av_gettime)                                                                                  \
    X(av_gettime_relative)                                                                         \
    X(av_usleep)

// Resolution goes down a list in order and stops at the first name the shared object does not
// export, so one missing entry makes the whole libswresample load fail, with that name in
// LastError, and leaves the resample table unchanged. swr_ffversion is exported data rather than
// code; after a successful resolve the loader reads it to log the release the library was built
// from.
#define KESTREL_SWRESAMPLE_API(X, V)                                                               \
    X(swresample_version)                                                                          \
    X(swr_alloc)                                                                                   \
    X(swr_alloc_set_opts2)                                                                         \
    X(swr_init)                                                                                    \
    X(swr_is_initialized)                                                                          \
    X(swr_convert)                                                                                 \
    X(swr_get_delay)                                                                               \
    X(swr_get_out_samples)                                                                         \
    X(swr_set_compensation)                                                                        \
    X(swr_free)                                                                                    \
    V(swr_ffversion, const char)

// Has no V entry, so the loader logs no build text for libswscale. sws_freeContext here is what
// SwsPtr's deleter calls, so an SwsPtr has to be released while libswscale is loaded: unloading
// nulls this table, and the deleter would then call through a null slot.
#define KESTREL_SWSCALE_API(X, V)                                                                  \
    X(swscale_version)                                                                             \
    X(sws_alloc_context)                                                                           \
    X(sws_getContext)                                                                              \
    X(sws_getCachedContext)                                                                        \
    X(sws_scale)                                                                                   \
    X(sws_freeContext)                                                                             \
    X(sws_get_class)

// av_codec_ffversion gives libavcodec its build text. The deleters of CodecContextPtr, PacketPtr
// and BsfPtr call avcodec_free_context, av_packet_free and av_bsf_free from this table, while
// FramePtr frees through the util table, so frames need only libavutil for their release but
// packets and codec contexts need libavcodec.
#define KESTREL_AVCODEC_API(X, V)                                                                  \
    X(avcodec_version)                                                                             \
    X(avcodec_get_class)                                                                           \
    X(av_codec_iterate)                                                                            \
    X(av_codec_is_encoder)                                                                         \
    X(av_codec_is_decoder)                                                                         \
    X(avcodec_find_decoder)                                                                        \
    X(avcodec_find_decoder_by_name)                                                                \
    X(avcodec_find_encoder)                                                                        \
    X(avcodec_find_encoder_by_name)                                                                \
    X(avcodec_get_name)                                                                            \
    X(avcodec_descriptor_get)                                                                      \
    X(avcodec_profile_name)                                                                        \
    X(avcodec_string)                                                                              \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_free_context)                                                                        \
    X(avcodec_parameters_alloc)                                                                    \
    X(avcodec_parameters_free)                                                                     \
    X(avcodec_parameters_copy)                                                                     \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_parameters_from_context)                                                             \
    X(avcodec_open2)                                                                               \
    X(avcodec_send_packet)                                                                         \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_send_frame)                                                                          \
    X(avcodec_receive_packet)                                                                      \
    X(avcodec_flush_buffers)                                                                       \
    X(avcodec_decode_subtitle2)                                                                    \
    X(avcodec_encode_subtitle)                                                                     \
    X(avsubtitle_free)                                                                             \
    X(av_get_bits_per_sample)                                                                      \
    X(av_get_exact_bits_per_sample)                                                                \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_ref)                                                                               \
    X(av_packet_unref)                                                                             \
    X(av_packet_clone)                                                                             \
    X(av_packet_move_ref)                                                                          \
    X(av_packet_get_side_data)                                                                     \
    X(av_packet_make_writable)                                                                     \
    X(av_packet_rescale_ts)                                                                        \
    X(av_new_packet)                                                                               \
    X(av_bsf_get_by_name)                                                                          \
    X(av_bsf_alloc)                                                                                \
    X(av_bsf_init)                                                                                 \
    X(av_bsf_send_packet)                                                                          \
    X(av_bsf_receive_packet)                                                                       \
    X(av_bsf_free)                                                                                 \
    X(av_bsf_list_parse_str)                                                                       \
    X(av_parser_init)                                                                              \
    X(av_parser_parse2)                                                                            \
    X(av_parser_close)                                                                             \
    V(av_codec_ffversion, const char)

// av_format_ffversion gives libavformat its build text. avformat_free_context here backs
// FormatContextPtr. LoadLib calls RegisterUnicodeProtocol only after this table has been filled,
// so that step can rely on every entry below.
#define KESTREL_AVFORMAT_API(X, V)                                                                 \
    X(avformat_version)                                                                            \
    X(avformat_get_class)                                                                          \
    X(av_muxer_iterate)                                                                            \
    X(av_demuxer_iterate)                                                                          \
    X(av_guess_format)                                                                             \
    X(av_find_input_format)                                                                        \
    X(av_guess_codec)                                                                              \
    X(av_codec_get_id)                                                                             \
    X(av_codec_get_tag)                                                                            \
    X(avformat_query_codec)                                                                        \
    X(avformat_alloc_context)                                                                      \
    X(avformat_free_context)                                                                       \
    X(avformat_open_input)                                                                         \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(av_find_best_stream)                                                                         \
    X(av_find_program_from_stream)                                                                 \
    X(av_read_frame)                                                                               \
    X(av_read_play)                                                                                \
    X(av_read_pause)                                                                               \
    X(av_seek_frame)                                                                               \
    X(avformat_seek_file)                                                                          \
    X(avformat_alloc_output_context2)                                                              \
    X(avformat_new_stream)                                                                         \
    X(av_new_program)                                                                              \
    X(avformat_write_header)                                                                       \
    X(av_interleaved_write_frame)                                                                  \
    X(av_write_frame)                                                                              \
    X(av_write_trailer)                                                                            \
    X(av_dump_format)                                                                              \
    X(av_filename_number_test)                                                                     \
    X(avio_alloc_context)                                                                          \
    X(avio_context_free)                                                                           \
    X(avio_open2)                                                                                  \
    X(avio_closep)                                                                                 \
    X(avio_size)                                                                                   \
    X(avio_flush)                                                                                  \
    V(av_format_ffversion, const char)

// av_filter_ffversion gives libavfilter its build text. FilterGraphPtr and FilterInOutPtr release
// through avfilter_graph_free and avfilter_inout_free from this table, so graphs and in/out lists
// have to be freed before libavfilter is unloaded.
#define KESTREL_AVFILTER_API(X, V)                                                                 \
    X(avfilter_version)                                                                            \
    X(avfilter_get_by_name)                                                                        \
    X(avfilter_graph_alloc)                                                                        \
    X(avfilter_graph_free)                                                                         \
    X(avfilter_graph_create_filter)                                                                \
    X(avfilter_graph_parse_ptr)                                                                    \
    X(avfilter_graph_config)                                                                       \
    X(avfilter_inout_alloc)                                                                        \
    X(avfilter_inout_free)                                                                         \
    X(avfilter_link)                                                                               \
    X(av_buffersrc_parameters_alloc)                                                               \
    X(av_buffersrc_parameters_set)                                                                 \
    X(av_buffersrc_add_frame_flags)                                                                \
    X(av_buffersink_get_frame)                                                                     \
    X(av_buffersink_get_frame_flags)                                                               \
    X(av_buffersink_set_frame_size)                                                                \
    X(av_buffersink_get_format)                                                                    \
    X(av_buffersink_get_w)                                                                         \
    X(av_buffersink_get_h)                                                                         \
    X(av_buffersink_get_time_base)                                                                 \
    X(av_buffersink_get_frame_rate)                                                                \
    X(av_buffersink_get_sample_aspect_ratio)                                                       \
    X(av_buffersink_get_sample_rate)                                                               \
    X(av_buffersink_get_ch_layout)                                                                 \
    V(av_filter_ffversion, const char)

// Loaded only through sets that name LibSDL, such as kPlayerLibraries; after loading
// kEngineLibraries alone every slot here is still null. The list has no V entry, so no build text
// is logged for SDL.
#define KESTREL_SDL_API(X, V)                                                                      \
    X(SDL_GetVersion)                                                                              \
    X(SDL_GetError)                                                                                \
    X(SDL_SetHint)                                                                                 \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_Quit)                                                                                    \
    X(SDL_TLSCleanup)                                                                              \
    X(SDL_WasInit)                                                                                 \
    X(SDL_OpenAudioDevice)                                                                         \
    X(SDL_CloseAudioDevice)                                                                        \
    X(SDL_PauseAudioDevice)                                                                        \
    X(SDL_LockAudioDevice)                                                                         \
    X(SDL_UnlockAudioDevice)                                                                       \
    X(SDL_GetAudioDeviceStatus)                                                                    \
    X(SDL_MixAudioFormat)

namespace kestrel {

// decltype(&::name) takes the pointer type from the declaration that FFmpegHeaders.h puts at
// global scope, so a name must be a single function declared there and not a macro. A field exists
// only for names in a list, so a call through av() to an unlisted name fails to compile. The null
// default is what lets the loader's Api{} reset every slot at once.
#define KESTREL_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
// The type argument is used only here; resolving ignores it and deduces the slot from the field.
// With const char, as for every V entry in these lists, the field points at the first character of
// the text the library exports.
#define KESTREL_DECLARE_VARIABLE(name, type) type* name = nullptr;

// One pointer per entry of KESTREL_AVUTIL_API, in list order, each null until resolved. The loader
// builds a whole AvUtilApi in a local and copies it into av().util with one assignment, so the
// live table is either complete or all null.
struct AvUtilApi {
    KESTREL_AVUTIL_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// A plain aggregate like the other tables, so it can be copied and value-initialised. Its one data
// field, swr_ffversion, sits last, after the functions, because fields follow the list order.
struct SwResampleApi {
    KESTREL_SWRESAMPLE_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// Seven function pointers and no data field; the loader's clear step value-initialises it, nulling
// all seven.
struct SwScaleApi {
    KESTREL_SWSCALE_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// Holds the codec, packet, bitstream-filter and parser entries together because they all come from
// libavcodec; its single data field is av_codec_ffversion.
struct AvCodecApi {
    KESTREL_AVCODEC_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// Filled only from libavformat; the demuxing, muxing and I/O context entries all live here, with
// av_format_ffversion as its data field.
struct AvFormatApi {
    KESTREL_AVFORMAT_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// Graph, link, buffer-source and buffer-sink entries of libavfilter, plus av_filter_ffversion as
// data.
struct AvFilterApi {
    KESTREL_AVFILTER_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};
// SDL functions only, with no data field; the one table for a library outside FFmpeg.
struct SdlApi {
    KESTREL_SDL_API(KESTREL_DECLARE_FUNCTION, KESTREL_DECLARE_VARIABLE)
};

#undef KESTREL_DECLARE_FUNCTION
#undef KESTREL_DECLARE_VARIABLE

// Every table of the process; filled by TLibraryLoader, read by everyone else. A pointer is
// null while its library is not loaded.
struct MediaApi {
    // Member names here must match the member argument given to KESTREL_DEFINE_LIBRARY in the
    // loader, which writes av().util; renaming one means renaming both. av_frame_free,
    // av_audio_fifo_free and av_dict_free, used by FramePtr, AudioFifoPtr and TDictionary, come
    // from this table.
    AvUtilApi util;
    // Written by resolve_resample and cleared by clear_resample; SwrPtr frees through its
    // swr_free.
    SwResampleApi resample;
    // SwsPtr frees through its sws_freeContext.
    SwScaleApi scale;
    // Used by three of the deleters in FFmpegPtr.h, and under the codec lock by
    // CodecContextDeleter.
    AvCodecApi codec;
    // FormatContextDeleter calls avformat_free_context from here.
    AvFormatApi format;
    // FilterGraphDeleter and FilterInOutDeleter free through this table.
    AvFilterApi filter;
    // Stays all null unless LibSDL was loaded, as kPlayerLibraries does and kEngineLibraries does
    // not.
    SdlApi sdl;
};

// Defined in LibraryLoader.cpp as a function-local static, so every caller gets the same object,
// built on first use with all slots null. Reads take no lock, which holds up only while loading
// and unloading keep to the main thread outside conversions.
MediaApi& av();

} // namespace kestrel
