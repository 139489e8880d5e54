// The movie object: one movie with the file it was opened from, for code that needs a movie's
// time line or contents without a view (a movie window's Paste from a file, the movie clock of
// a dance's soundtrack, copying movie files).
#pragma once

#include <cstdint>
#include <string>

#include "core/object_class.h"
#include "file/file_manager.h"
#include "movies/quicktime_utilities.h"

class qmc_quicktime_movie_class : public obc_object_class {
public:
    // A cleared, initialised object; null when memory runs out.
    static qmc_quicktime_movie_class* create_f();
    // An object holding the file's movie; null (nothing left behind, the error on the stack)
    // when it does not open.
    static qmc_quicktime_movie_class* create_and_open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Copies the source movie file as a self-contained movie at the destination (replacing it);
    // whether it was written.
    static bool movie_file_copy_f(const FM_FILE_IDENTIFIER_TYPE* source, const FM_FILE_IDENTIFIER_TYPE* destination);

    // Closes, then the object.
    void dispose() override;
    // ---- virtual operations added, in slot order ----
    // Clears movie, file reference and resource id.
    virtual void initialize();
    // Opens the file's movie in place of what the object held; null (object unchanged, error on
    // the stack) when it does not open.
    virtual MovieType* open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Releases the movie and its file.
    virtual void close();
    // Closes, then holds the movie given.
    virtual void movie_change(MovieType* movie, int16_t file_reference, int16_t resource_id);

    MovieType* movie_get_f() const { return movie_; }
    int16_t movie_file_reference_get_f() const { return movie_file_reference_; }
    // Every sound track on or off; nothing without a movie.
    void audio_enable_set(bool on);
    // Every image track on or off; off also sets the box to (-1, -1, -1, -1). Nothing without a
    // movie.
    void vidio_enable_set(bool on);
    // Writes the movie as a self-contained movie file (an existing one replaced) and holds the
    // written movie, no file left open; false (object unchanged) with the error reported, action
    // 1 and the file's name.
    bool save_as_f(const FM_FILE_IDENTIFIER_TYPE* file);

private:
    MovieType* movie_{};
    int16_t movie_file_reference_{};
    int16_t movie_resource_id_{};
};

// Writes the movie as a self-contained movie file (an existing one replaced) and answers the
// written movie (the caller's); null with the error reported, action 1 and the file's name.
MovieType* qmc_movie_flatten_f(const MovieType* movie, const FM_FILE_IDENTIFIER_TYPE* file);
// Writes the movie into a new file, never over an item of that name (-48 reported): written
// beside it under a folder of its own, then renamed into place. The error state.
bool qmc_movie_file_write_e(const MovieType* movie, const FM_FILE_IDENTIFIER_TYPE* file);
// Writes the movie into the file at the host path and puts a line in the log ("Saved movie"
// and the path, or that it could not be saved); the write's platform result, 0 when written.
int16_t qmc_movie_write_f(const MovieType* movie, const std::string& path);
