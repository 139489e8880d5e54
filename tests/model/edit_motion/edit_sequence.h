// The random edit-sequence tester: dances of the built-in figures (several dancers, keys of
// every kind, notes, snap records, a stage floor) take random sequences of the edit commands,
// each run as its command runs it (the edit bracket, or a directly stamped step, and the
// command's own bookkeeping), sometimes with an allocation made to fail part way. After every
// step the dance's file image is checked: a failed or refused step leaves it as it was; a
// completed step is undone (the image before it, byte for byte) and redone (the image after
// it); a step that does not complete keeps the previous step's undo working. At the end of a
// sequence the dance is saved, reopened and compared. Used by the edit tests (seeds) and by
// the fuzzer in fuzz/ (its input is the choices).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dt_data/dt_data.h"
#include "skeleton/joint_selection.h"

namespace edit_sequence {

// Where a sequence's choices come from.
class choices_class {
public:
    virtual ~choices_class() = default;
    // A number in [0, bound); 0 for a bound of 0 or 1.
    virtual uint32_t below_f(uint32_t bound) = 0;
    // True once a finite source has nothing left (its answers are 0 from then on).
    virtual bool exhausted_f() const = 0;

    // A number in [low, high].
    int32_t between_f(int32_t low, int32_t high);
    // True one time in `n` on average.
    bool one_in_f(uint32_t n);
    // A number in [low, high) in steps of 1/1000.
    float real_f(float low, float high);
};

// Choices from a seed; never exhausted.
class seeded_choices_class final : public choices_class {
public:
    explicit seeded_choices_class(uint64_t seed) : engine_(seed) {}
    uint32_t below_f(uint32_t bound) override;
    bool exhausted_f() const override { return false; }

private:
    std::mt19937_64 engine_;
};

// Choices read from bytes (a fuzzer's input): one byte per choice below 256, more above.
class byte_choices_class final : public choices_class {
public:
    byte_choices_class(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t below_f(uint32_t bound) override;
    bool exhausted_f() const override { return exhausted_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool exhausted_ = false;
};

// A higher layer's command handlers: with one set, the clear, cut, paste and retrograde steps
// run the commands as the user would, through a window of the dance showing the step's selection
// and channels (null: all), instead of calling the engines as the handlers do; and the commands
// of the windows alone join the steps (Edit Skeleton…, Replace Body Parts, Walk…); Undo and Redo
// are chosen in a window showing another selection.
class command_runner_class {
public:
    virtual ~command_runner_class() = default;
    // Runs the command's phase 1 on the dance, allocation `fail_at` of the command failing (0
    // none); what it leaves on the error stack stays there.
    virtual void run(int16_t command, int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active,
                     int32_t fail_at) = 0;
    // Edit Skeleton… on the selection's first dancer: in the dialog the joint's offset moves by
    // `shift` along x (0: no edit), then OK, or Cancel.
    virtual void skeleton_edit(int32_t document, DT_DATA_HNDL selection, int16_t joint, float shift, bool ok,
                               int32_t fail_at) = 0;
    // Copy of `copied` in `from`, then Replace Body Parts in a figure editor of dancer `id` of
    // `document` with the joints selected; the editor may stay open, as a person leaves it.
    virtual void parts_replace(int32_t from, DT_DATA_HNDL copied, int32_t document, int32_t id,
                               JTS_SELECTION_HNDL joints, int32_t fail_at) = 0;
    // Walk… on the selection, every question answered with its default and every walk dialog
    // with OK.
    virtual void walk(int32_t document, DT_DATA_HNDL selection, int32_t fail_at) = 0;
    // Undo (or Redo) chosen in a window of the dance showing the selection.
    virtual void undo(int32_t document, DT_DATA_HNDL selection) = 0;
    // Closes the windows the steps left open on the dance, before the dance is closed.
    virtual void windows_close(int32_t document) = 0;
};
// Sets the runner (null: none); the caller keeps it.
void edit_sequence_command_runner_set(command_runner_class* runner);

// Once per process, after the built-in figures can be found (the application identifier points
// at a folder holding them) and the file kinds are registered: installs the dance document kind
// and a window through which the range edits see the dance being edited. `folder` is where the
// end-of-sequence saves go (an existing folder).
void edit_sequence_set_up(const std::string& folder);
// Puts the hooks back.
void edit_sequence_tear_down();

// Builds a dance from the choices and applies up to `steps` random edits (fewer when the
// choices run out). Empty when every check held; otherwise what failed: the step, its
// parameters and the first difference found. Every record made is disposed before it returns
// (a leak is a failure too). With a log, each step's description is appended to it.
std::string edit_sequence_run(choices_class& choices, int32_t steps, std::vector<std::string>* log = nullptr);
// Where the dancers of two dance documents differ, compared as the sequences compare a step's
// undo (the undo bookkeeping of the records set aside, and the stamps of their last actions,
// which a file keeps); empty when they do not.
std::string edit_sequence_dancers_difference(int32_t expected, int32_t actual);
// The same for every record of the two documents, the dance's own and its stage floor's too.
std::string edit_sequence_records_difference(int32_t expected, int32_t actual);
// The seed's sequence: empty when every check held; otherwise the steps it took, a line each,
// then what failed.
std::string edit_sequence_seed_run(uint64_t seed, int32_t steps);

} // namespace edit_sequence
