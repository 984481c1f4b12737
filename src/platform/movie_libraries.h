// FFmpeg's libraries, loaded when a movie is first opened or written: they and what they bring
// in outweigh the rest of a program's shared libraries, and most processes never touch a movie.
// The movie player of the stand-in and the movie writer of tools/ call them through here.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every call made through here: the library that holds it, and its name.
#define MOVIE_LIBRARY_CALLS(CALL)                                                                            \
    CALL(avutil, av_log_set_level)                                                                           \
    CALL(avutil, av_rescale)                                                                                 \
    CALL(avutil, av_channel_layout_default)                                                                  \
    CALL(avutil, av_frame_alloc)                                                                             \
    CALL(avutil, av_frame_free)                                                                              \
    CALL(avutil, av_frame_unref)                                                                             \
    CALL(avutil, av_frame_move_ref)                                                                          \
    CALL(avutil, av_frame_get_buffer)                                                                        \
    CALL(avutil, av_frame_make_writable)                                                                     \
    CALL(avcodec, av_packet_alloc)                                                                           \
    CALL(avcodec, av_packet_free)                                                                            \
    CALL(avcodec, av_packet_unref)                                                                           \
    CALL(avcodec, avcodec_find_decoder)                                                                      \
    CALL(avcodec, avcodec_find_encoder)                                                                      \
    CALL(avcodec, avcodec_alloc_context3)                                                                    \
    CALL(avcodec, avcodec_free_context)                                                                      \
    CALL(avcodec, avcodec_parameters_to_context)                                                             \
    CALL(avcodec, avcodec_open2)                                                                             \
    CALL(avcodec, avcodec_send_packet)                                                                       \
    CALL(avcodec, avcodec_receive_frame)                                                                     \
    CALL(avcodec, avcodec_send_frame)                                                                        \
    CALL(avcodec, avcodec_receive_packet)                                                                    \
    CALL(avformat, avformat_open_input)                                                                      \
    CALL(avformat, avformat_find_stream_info)                                                                \
    CALL(avformat, avformat_close_input)                                                                     \
    CALL(avformat, av_read_frame)                                                                            \
    CALL(swresample, swr_alloc_set_opts2)                                                                    \
    CALL(swresample, swr_init)                                                                               \
    CALL(swresample, swr_free)                                                                               \
    CALL(swresample, swr_get_out_samples)                                                                    \
    CALL(swresample, swr_convert)                                                                            \
    CALL(swscale, sws_getContext)                                                                            \
    CALL(swscale, sws_getCachedContext)                                                                      \
    CALL(swscale, sws_scale)                                                                                 \
    CALL(swscale, sws_freeContext)

// The calls, each the library's own function under its own name.
struct MovieLibraries {
#define MOVIE_LIBRARY_MEMBER(library, call) decltype(&::call) call;
    MOVIE_LIBRARY_CALLS(MOVIE_LIBRARY_MEMBER)
#undef MOVIE_LIBRARY_MEMBER
};

// The libraries of the versions the program was built against, loaded on the first call and kept
// for the process; null when one of them or one of its calls is missing on this machine.
const MovieLibraries* movie_libraries();
