// Movie utilities shared by the movie views, movie objects and movie-backed pixmaps: opening a
// movie from a file, switching its sound or images on and off, the rule that turns a dance
// frame into a movie time, reading the importers' atom containers, registering the movie
// importers and sound formats as filters, and the image import that makes a movie file's first
// image a movie-backed pixmap. Movies are host/movie's players.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/file_manager.h"
#include "host/movie/movie.h"
#include "render/pixmap.h"

using MovieType = HMV_PLAYER;
using QTAtomContainer = const HMV_ATOM_CONTAINER*;

constexpr int32_t QTU_MOVIE_FORMAT = fourcc("MooV");
constexpr int32_t QTU_VISUAL = fourcc("eyes");
constexpr int32_t QTU_AUDIBLE = fourcc("ears");
constexpr int16_t QTU_MEMORY_ERR = -41;
constexpr int16_t QTU_ERROR_ACTION_SAVING = 1;
constexpr int16_t QTU_ERROR_ACTION_OPENING = 2;
constexpr int32_t QTU_STRING_DAMAGED = 17182; // the movie file's name (%s)

// The movie layer's version for en_quick_time_version: the FFmpeg the program is built for
// (non-zero), known without loading it.
int32_t qtu_movies_enter_f();
// Reports a movie layer's error number on the error stack (manager 0); when FFmpeg's libraries
// cannot be loaded, movies are off from then on (en_quick_time_version 0), as on a system
// without them.
void qtu_movie_error_report(int16_t result);
// At exit: the sound device closed.
void qtu_movies_exit();

// Opens the file's movie (every track on, at time 0). The file reference answers non-zero for
// a movie that owns its open file, the resource id 0. Null with the error reported (manager 0):
// -41 when the memory reserve cannot be restored, else the opening error (qtu_movie_error_report). `dialogs` is not
// read: nothing here asks the user.
MovieType* getMovieFromFile(const FM_FILE_IDENTIFIER_TYPE* file, int16_t* file_reference, int16_t* resource_id,
                            bool dialogs);
// Switches every track of the characteristic ('eyes' or 'ears') on or off; null ignored.
void qtu_movie_tracks_enable_set(MovieType* movie, uint32_t characteristic, bool on);
// Reports on the error stack that the movie's file is damaged (a part of it cannot be read),
// naming the file.
void qtu_movie_damaged_report(const MovieType* movie);
// Moves the movie to the dance frame at frame_rate frames a minute: target = (frame x 60 x
// scale + u / 2) / u with u = rate x frame_rate (the preferred rate, else 1.0, when stopped),
// in 64 bits. True when the time moved and the image may have changed; false when u < 1, the
// time is already there, or the movie has no images.
bool qtu_movie_frame_set_f(MovieType* movie, int32_t frame, int32_t frame_rate);
// The child atom (type, id) under the parent: at most max_size bytes into buffer, the count in
// *size; false when there is none.
bool qtu_atom_data_get_f(QTAtomContainer container, int32_t parent_atom, int32_t type, int32_t id, void* buffer,
                         int32_t max_size, int32_t* size);
// The top-level atom (type, id) as a string: at most 256 bytes and a terminating zero (the
// buffer holds 257); the buffer emptied first; false when there is none.
bool qtu_atom_string_get_f(QTAtomContainer container, int32_t type, int32_t id, char* buffer);
// Registers every movie importer as a kind-7 filter (the first of a code wins), also kind 8
// for an audio MIME type, kinds 5 and 9 for any other but image, and enters its format, name
// and extensions. False when movies are absent.
bool qtu_import_movie_formats_register_f();
// The same over a given table (the program's is host/movie's).
bool qtu_import_movie_formats_register_from_f(const HMV_IMPORTER* importers, size_t count);
// Registers every sound converter whose code has no kind-7 filter as a kind-8 filter. False
// when movies are absent.
bool qtu_sound_formats_register_f();
bool qtu_sound_formats_register_from_f(const HMV_SOUND_CONVERTER* converters, size_t count);
// The filter entry of those registrations: 'IMPI' (a2 the file, a3 where the pixmap goes)
// answers 0 with a pixmap, 4 with an error pending, else 2; other selectors 5.
int32_t qtu_quicktime_movie_import_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                            intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);
// The movie's first image as a 32-bit pixmap marked 'MooV' with the file's path; null when
// movies are absent, the file does not open or the image cannot be had.
PIX_PIXMAP_HNDL qtu_quicktime_file_pixmap_get_f(const FM_FILE_IDENTIFIER_TYPE* file);

// The current time in milliseconds that playing movies follow.
int64_t qtu_milliseconds_get_f();
