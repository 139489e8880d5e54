#include "external_code_interface/plug_in_checks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "component_manager/component_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "external_code_interface/callback_table.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/library.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/code/library_file.h"
#include "host/resources/resources.h"

namespace {

constexpr const char* kProbeChecksHeader = "Zelvatrope plug-in checks";
constexpr const char* kProbeStage = "stage ";
constexpr const char* kProbePassed = "passed";
constexpr const char* kProbeComponent = " component";
constexpr const char* kProbeFailed = "failed ";
constexpr const char* kProbeMaps = "maps ";

// The probe's stages, as the probe names them.
constexpr const char* kProbeStarted = "started";
constexpr const char* kProbeLoading = "loading";
constexpr const char* kProbeComponents = "components";
constexpr const char* kProbeUnloading = "unloading";

std::vector<PCK_PLUG_IN_TYPE>& plug_ins_checked() {
    static std::vector<PCK_PLUG_IN_TYPE> plug_ins;
    return plug_ins;
}

// The program the last check ran its probes with; empty before a check (and in a probe).
std::string& probe_program() {
    static std::string program;
    return program;
}

std::string pck_text(int16_t item) {
    char text[256] = "";
    st_indexed_str_get_f(PCK_STRING_LIST, item, text);
    return text;
}

template <class... Values>
std::string pck_text(int16_t item, Values... values) {
    char text[EM_MESSAGE_LENGTH] = "";
    st_nprintf_f(text, sizeof text, pck_text(item).c_str(), values...);
    return text;
}

// ---- The verdicts' file ----

// A verdict is kept for a library file in a state, looked at in one way.
using verdict_key = std::tuple<uint64_t, uint64_t, int64_t, int64_t, bool>;
struct kept_verdict {
    int32_t verdict;
    bool component;
    std::string reason;
    std::vector<PCK_LIBRARY_TYPE> libraries;
};

verdict_key key_of(const PCK_PLUG_IN_TYPE& plug_in) {
    const HC_FILE_IDENTITY_TYPE& id = plug_in.identity;
    return {id.device, id.inode, id.size, id.modified_ns, plug_in.components_only};
}

// The verdicts on libraries from outside the checked folders, probed when first asked for since
// the last check.
std::map<verdict_key, kept_verdict>& outside_verdicts() {
    static std::map<verdict_key, kept_verdict> verdicts;
    return verdicts;
}

// Whether each library is still in the state its probe saw.
bool libraries_unchanged(const std::vector<PCK_LIBRARY_TYPE>& libraries) {
    return std::all_of(libraries.begin(), libraries.end(), [](const PCK_LIBRARY_TYPE& library) {
        HC_FILE_IDENTITY_TYPE now{};
        return hc_file_identity_get_f(library.path.c_str(), &now) && now == library.identity;
    });
}

// Takes the verdict kept for the plug-in in its state and its libraries' present states; false
// when there is none.
bool kept_verdict_take(const std::map<verdict_key, kept_verdict>& kept, PCK_PLUG_IN_TYPE* plug_in) {
    const auto found = kept.find(key_of(*plug_in));
    if (found == kept.end() || !libraries_unchanged(found->second.libraries)) return false;
    plug_in->verdict = found->second.verdict;
    plug_in->component = found->second.component;
    plug_in->reason = found->second.reason;
    plug_in->libraries = found->second.libraries;
    return true;
}

std::string header_line() { return std::string(kProbeChecksHeader) + " " + ZV_VERSION_TEXT; }

// The kept verdicts; none when the file is missing, damaged or written by another version
// (whose probes may have judged differently). A line without the list of the plug-in's own
// libraries, as older files have, keeps nothing: that plug-in is probed again.
std::map<verdict_key, kept_verdict> verdicts_read(const std::string& path) {
    std::map<verdict_key, kept_verdict> verdicts;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != header_line()) return verdicts;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() < 9 || fields[5].size() != 1 || !std::strchr("PCF", fields[5][0])) continue;
        try {
            const verdict_key key{std::stoull(fields[0]), std::stoull(fields[1]), std::stoll(fields[2]),
                                  std::stoll(fields[3]), fields[4] == "R"};
            const size_t count = std::stoul(fields[8]);
            if (fields.size() != 9 + 5 * count) continue;
            std::vector<PCK_LIBRARY_TYPE> libraries;
            for (size_t at = 9; at < fields.size(); at += 5)
                libraries.push_back({fields[at],
                                     {std::stoull(fields[at + 1]), std::stoull(fields[at + 2]),
                                      std::stoll(fields[at + 3]), std::stoll(fields[at + 4])}});
            verdicts[key] = {fields[5] == "F" ? PCK_FAILED : PCK_PASSED, fields[5] == "C",
                             hr_utf8_to_mac_roman(fields[6]), libraries};
        } catch (const std::exception&) {}
    }
    return verdicts;
}

// Tabs and line ends would break the file's lines.
std::string one_field(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Writes the verdicts of this start's libraries (UTF-8, like every text file a person may read),
// replacing the file only once it is complete.
void verdicts_write(const std::string& path, const std::vector<PCK_PLUG_IN_TYPE>& plug_ins) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << header_line() << '\n';
        for (const PCK_PLUG_IN_TYPE& p : plug_ins) {
            if (p.verdict != PCK_PASSED && p.verdict != PCK_FAILED) continue;
            const char verdict = p.verdict == PCK_FAILED ? 'F' : p.component ? 'C' : 'P';
            out << p.identity.device << '\t' << p.identity.inode << '\t' << p.identity.size << '\t'
                << p.identity.modified_ns << '\t' << (p.components_only ? 'R' : 'P') << '\t' << verdict << '\t'
                << one_field(hr_mac_roman_to_utf8(p.reason)) << '\t' << one_field(p.path) << '\t' << p.libraries.size();
            for (const PCK_LIBRARY_TYPE& l : p.libraries)
                out << '\t' << one_field(l.path) << '\t' << l.identity.device << '\t' << l.identity.inode << '\t'
                    << l.identity.size << '\t' << l.identity.modified_ns;
            out << '\n';
        }
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
}

// ---- Finding the libraries ----

// The folder's libraries the loaders would take, in the folder's order.
void folder_list(const PCK_FOLDER_TYPE& folder, std::vector<PCK_PLUG_IN_TYPE>* out) {
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    const int16_t errors = em_error_count_get_f();
    while (dir_file_next_get_f(&folder.directory, &index, nullptr, &item)) {
        const bool package = dir_directory_file_identifier_f(&item);
        if (package && folder.components_only) continue; // components come from files only
        if (!package && fm_file_is_alias_get_f(&item)) fm_alias_file_resolve_f(&item);
        PCK_PLUG_IN_TYPE plug_in{};
        plug_in.item = item;
        char path[1024];
        if (!lib_library_code_path_get_f(&item, &plug_in.code) || plug_in.code.empty() ||
            !fm_file_identifier_path_get_f(&item, path, sizeof path) ||
            !hc_file_identity_get_f(plug_in.code.c_str(), &plug_in.identity))
            continue;
        plug_in.path = path;
        plug_in.components_only = folder.components_only;
        out->push_back(plug_in);
    }
    dir_directory_search_ref_dispose(index);
    em_error_count_set(errors);
}

// Refuses the library when others may write to its place, or to that of a library of its own
// its probe listed: no probe nor load runs its code, and the program maps none of theirs.
void place_check(PCK_PLUG_IN_TYPE* plug_in) {
    HC_LIBRARY_PLACE_TYPE place = hc_library_place_check_f(plug_in->code.c_str(), hc_user_id_get_f());
    for (size_t i = 0; place.fault == HC_PLACE_TRUSTED && i < plug_in->libraries.size(); ++i)
        place = hc_library_place_check_f(plug_in->libraries[i].path.c_str(), hc_user_id_get_f());
    if (place.fault == HC_PLACE_TRUSTED) return;
    const int16_t text = place.fault == HC_PLACE_WRITABLE     ? PCK_STRING_PLACE_WRITABLE
                         : place.fault == HC_PLACE_OTHER_USER ? PCK_STRING_PLACE_OTHER_USER
                                                              : PCK_STRING_PLACE_UNKNOWN;
    plug_in->verdict = PCK_REFUSED;
    plug_in->reason = pck_text(text, hr_utf8_to_mac_roman(place.path).c_str());
}

// ---- Reading a probe ----

std::string where_of(const std::string& stage) {
    if (stage == kProbeLoading) return pck_text(PCK_STRING_WHERE_LOADING);
    if (stage == kProbeComponents) return pck_text(PCK_STRING_WHERE_COMPONENTS);
    if (stage == kProbeUnloading) return pck_text(PCK_STRING_WHERE_UNLOADING);
    return pck_text(PCK_STRING_WHERE_CALL, stage.c_str());
}

// A file the probe's load mapped, kept among the plug-in's own libraries unless it is a system
// library or the plug-in's library itself.
void mapped_take(const std::string& file, PCK_PLUG_IN_TYPE* plug_in) {
    PCK_LIBRARY_TYPE library{std::filesystem::path(file).lexically_normal().string(), {}};
    if (!hc_file_identity_get_f(library.path.c_str(), &library.identity) ||
        hc_library_is_system_f(library.path.c_str()))
        return;
    const HC_FILE_IDENTITY_TYPE& own = plug_in->identity;
    const bool listed =
        std::find(plug_in->libraries.begin(), plug_in->libraries.end(), library) != plug_in->libraries.end();
    if (!listed && (library.identity.device != own.device || library.identity.inode != own.inode))
        plug_in->libraries.push_back(library);
}

// The libraries a probe stopped as hung had mapped beyond the program's own: a load that never
// ended told none.
void hung_mapped_take(const std::vector<std::string>& files, PCK_PLUG_IN_TYPE* plug_in) {
    const std::vector<std::string> own = hc_loaded_files_get_f();
    const std::string program = hc_program_path_get_f();
    for (const std::string& file : files)
        if (file != program && std::find(own.begin(), own.end(), file) == own.end() &&
            hc_library_file_check_f(file.c_str()).kind == HC_LIBRARY_FILE_FITS)
            mapped_take(file, plug_in);
}

// The verdict of a probe from what it reported and how it ended.
void probe_verdict_take(const HC_PROBE_TYPE& probe, PCK_PLUG_IN_TYPE* plug_in) {
    std::string stage;
    std::stringstream lines(probe.output);
    plug_in->libraries.clear();
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kProbeStage, 0) == 0) {
            stage = line.substr(std::strlen(kProbeStage));
        } else if (line.rfind(kProbeMaps, 0) == 0) {
            mapped_take(line.substr(std::strlen(kProbeMaps)), plug_in);
        } else if (line.rfind(kProbePassed, 0) == 0) {
            plug_in->verdict = PCK_PASSED;
            plug_in->component = line == std::string(kProbePassed) + kProbeComponent;
            return;
        } else if (line.rfind(kProbeFailed, 0) == 0) {
            plug_in->verdict = PCK_FAILED;
            plug_in->reason = line.substr(std::strlen(kProbeFailed));
            return;
        }
    }
    if (probe.end == HC_PROBE_NOT_STARTED || stage.empty() || stage == kProbeStarted) {
        // Nothing of the library ran yet: no verdict on it, only this start goes without it.
        plug_in->verdict = PCK_NOT_CHECKED;
        const std::string why =
            probe.end == HC_PROBE_NOT_STARTED ? std::strerror(probe.status) : pck_text(PCK_STRING_PROBE_ENDED_EARLY);
        plug_in->reason = pck_text(PCK_STRING_NOT_CHECKED, why.c_str());
        return;
    }
    plug_in->verdict = PCK_FAILED;
    if (probe.end == HC_PROBE_TIMED_OUT) hung_mapped_take(probe.mapped, plug_in);
    const std::string where = where_of(stage);
    if (probe.end == HC_PROBE_SIGNALLED)
        plug_in->reason = pck_text(PCK_STRING_CRASHED, strsignal(probe.status), where.c_str());
    else if (probe.end == HC_PROBE_TIMED_OUT)
        plug_in->reason = pck_text(PCK_STRING_HUNG, PCK_PROBE_QUIET_SECONDS, where.c_str());
    else
        plug_in->reason = pck_text(PCK_STRING_ENDED, probe.status, where.c_str());
    // Where the plug-in brings libraries of its own, the fault may be theirs: named with it.
    std::string own;
    for (const PCK_LIBRARY_TYPE& library : plug_in->libraries) own += (own.empty() ? "" : ", ") + library.path;
    if (!own.empty()) plug_in->reason += " " + pck_text(PCK_STRING_OWN_LIBRARIES, hr_utf8_to_mac_roman(own).c_str());
}

void probes_run(std::vector<PCK_PLUG_IN_TYPE*>& unknown, const char* program) {
    std::vector<HC_PROBE_TYPE> probes(unknown.size());
    for (size_t i = 0; i < unknown.size(); ++i) {
        probes[i].arguments = {program, PCK_PROBE_OPTION, unknown[i]->path};
        if (unknown[i]->components_only) probes[i].arguments.push_back(PCK_COMPONENTS_ONLY_OPTION);
    }
    hc_probes_run(&probes, PCK_PROBES_AT_ONCE, PCK_PROBE_START_SECONDS * 1000, PCK_PROBE_QUIET_SECONDS * 1000);
    for (size_t i = 0; i < unknown.size(); ++i) {
        unknown[i]->probed = true;
        probe_verdict_take(probes[i], unknown[i]);
    }
}

// The verdict on a library from outside the checked folders whose place passed: the one kept
// for it in this state, else its probe's, run now as the start's are. Before any check there is
// no program to probe with, and it passes on its place alone.
void outside_verdict_take(PCK_PLUG_IN_TYPE* plug_in) {
    plug_in->verdict = PCK_PASSED;
    if (probe_program().empty()) return;
    std::map<verdict_key, kept_verdict>& kept = outside_verdicts();
    if (!kept_verdict_take(kept, plug_in)) {
        std::vector<PCK_PLUG_IN_TYPE*> one{plug_in};
        probes_run(one, probe_program().c_str());
        em_log_printf("Plug-in checked: %s", hr_utf8_to_mac_roman(plug_in->path).c_str());
        kept[key_of(*plug_in)] = {plug_in->verdict, plug_in->component, plug_in->reason, plug_in->libraries};
    }
    if (plug_in->verdict == PCK_PASSED) place_check(plug_in);
}

// ---- The probe process ----

void stage_report(int channel, const char* stage) { hc_probe_channel_write(channel, std::string(kProbeStage) + stage); }

// The selector as its four characters.
std::string selector_name(int32_t selector) {
    return {char(selector >> 24), char(selector >> 16), char(selector >> 8), char(selector)};
}

int32_t library_call(int channel, LIB_LIBRARY_TYPE* library, int32_t selector, intptr_t a1 = 0) {
    stage_report(channel, selector_name(selector).c_str());
    return exc_external_function_call_f(library->main, selector, a1, 0, 0, 0, 0, 0, 0, 0);
}

} // namespace

void pck_plug_ins_check(const std::vector<PCK_FOLDER_TYPE>& folders, const char* program, bool off) {
    std::vector<PCK_PLUG_IN_TYPE>& plug_ins = plug_ins_checked();
    plug_ins.clear();
    outside_verdicts().clear();
    probe_program() = program ? program : "";
    for (const PCK_FOLDER_TYPE& folder : folders) folder_list(folder, &plug_ins);
    for (PCK_PLUG_IN_TYPE& p : plug_ins) place_check(&p);
    if (off) {
        for (PCK_PLUG_IN_TYPE& p : plug_ins) {
            if (p.verdict == PCK_REFUSED) continue;
            p.verdict = PCK_OFF;
            p.reason = pck_text(PCK_STRING_OFF);
        }
        em_log_printf("Plug-ins off: %ld not loaded", int32_t(plug_ins.size()));
        return;
    }
    std::string file;
    const bool kept = dir_preferences_file_path_get_f(PCK_CHECKS_FILE_NAME, &file);
    const std::map<verdict_key, kept_verdict> verdicts = kept ? verdicts_read(file) : decltype(verdicts){};
    std::vector<PCK_PLUG_IN_TYPE*> unknown;
    for (PCK_PLUG_IN_TYPE& p : plug_ins)
        if (p.verdict != PCK_REFUSED && !kept_verdict_take(verdicts, &p)) unknown.push_back(&p);
    if (!unknown.empty()) probes_run(unknown, program);
    // The places of the libraries of their own, now known, before the program maps any of them.
    for (PCK_PLUG_IN_TYPE& p : plug_ins)
        if (p.verdict == PCK_PASSED) place_check(&p);
    for (const PCK_PLUG_IN_TYPE& p : plug_ins) {
        const std::string path = hr_utf8_to_mac_roman(p.path);
        if (p.probed) em_log_printf("Plug-in checked: %s", path.c_str());
        if (p.verdict != PCK_PASSED)
            em_log_printf(p.verdict == PCK_REFUSED ? "Plug-in refused: %s: %s" : "Plug-in failed: %s: %s", path.c_str(),
                          p.reason.c_str());
    }
    if (kept && !unknown.empty()) verdicts_write(file, plug_ins);
}

const std::vector<PCK_PLUG_IN_TYPE>& pck_plug_ins_get_f() { return plug_ins_checked(); }

bool pck_plug_in_load_allowed_f(const char* item, const char* code, bool components_only, std::string* reason) {
    if (!code) return true;
    HC_FILE_IDENTITY_TYPE now{};
    const bool exists = hc_file_identity_get_f(code, &now);
    for (PCK_PLUG_IN_TYPE& p : plug_ins_checked()) {
        const bool same_file =
            p.code == code || (exists && p.identity.device == now.device && p.identity.inode == now.inode);
        if (!same_file) continue;
        if (p.verdict == PCK_PASSED && exists && p.identity == now && libraries_unchanged(p.libraries)) {
            // Others may have been let write to its place since the start: refused from then on.
            place_check(&p);
            if (p.verdict == PCK_PASSED) return true;
            em_log_printf("Plug-in refused: %s: %s", hr_utf8_to_mac_roman(p.path).c_str(), p.reason.c_str());
        }
        if (reason) *reason = p.verdict == PCK_PASSED ? pck_text(PCK_STRING_CHANGED) : p.reason;
        return false;
    }
    // A library from outside the checked folders (a file a plug-in names) has its place looked at
    // as those are at every load, and is probed as they are at start: its code runs in the
    // program only once it passed. One that is not there is left to the loader to say so.
    if (!exists) return true;
    PCK_PLUG_IN_TYPE outside{};
    outside.code = code;
    outside.path = item ? item : code;
    outside.identity = now;
    outside.components_only = components_only;
    place_check(&outside);
    if (outside.verdict != PCK_REFUSED) outside_verdict_take(&outside);
    if (outside.verdict == PCK_PASSED) return true;
    em_log_printf(outside.verdict == PCK_REFUSED ? "Plug-in refused: %s: %s" : "Plug-in failed: %s: %s",
                  hr_utf8_to_mac_roman(outside.path).c_str(), outside.reason.c_str());
    if (reason) *reason = outside.reason;
    return false;
}

void pck_plug_ins_forget() {
    plug_ins_checked().clear();
    outside_verdicts().clear();
    probe_program().clear();
}

std::string pck_library_file_fault_get_f(const std::string& code) {
    const HC_LIBRARY_FILE_TYPE file = hc_library_file_check_f(code.c_str());
    std::string fault;
    if (file.kind == HC_LIBRARY_FILE_OTHER_MACHINE)
        fault = pck_text(PCK_STRING_OTHER_MACHINE, file.machine.c_str(), file.ours.c_str());
    else if (file.kind == HC_LIBRARY_FILE_NOT_LIBRARY)
        fault = pck_text(PCK_STRING_NOT_LIBRARY);
    else if (file.kind == HC_LIBRARY_FILE_CUT_SHORT)
        fault = pck_text(PCK_STRING_CUT_SHORT);
    return fault;
}

int32_t pck_plug_in_probe_f(const char* path, bool components_only, int channel) {
    stage_report(channel, kProbeStarted);
    FM_FILE_IDENTIFIER_TYPE item{};
    std::string code;
    if (!path || !fm_file_identifier_path_set_f(&item, path) || !lib_library_code_path_get_f(&item, &code)) {
        em_error_reset();
        hc_probe_channel_write(channel, kProbePassed); // no library: nothing the program would load
        return 0;
    }
    if (const std::string fault = code.empty() ? "" : pck_library_file_fault_get_f(code); !fault.empty()) {
        hc_probe_channel_write(channel, kProbeFailed + one_field(fault));
        return 0;
    }
    // Held from here to the end, so that the loads below find it loaded. What its load maps
    // beyond the program's own files is told once it is loaded, or as it crashes on the way.
    stage_report(channel, kProbeLoading);
    const std::vector<std::string> own = hc_loaded_files_get_f();
    hc_probe_crash_report_set(channel, kProbeMaps, own);
    void* held = code.empty() ? nullptr : hc_library_open_f(code.c_str(), nullptr);
    for (const std::string& file : hc_loaded_files_get_f())
        if (std::find(own.begin(), own.end(), file) == own.end()) hc_probe_channel_write(channel, kProbeMaps + file);
    const bool component = held && hc_library_symbol_get_f(held, CCA_CONTAINER_FUNCTION_NAME);
    stage_report(channel, kProbeComponents);
    if (!dir_directory_file_identifier_f(&item))
        cca_component_manager_get_f()->components_add_by_container_f(cca_container_id_type(item));
    cca_components_unload();
    em_error_reset();
    std::string failure;
    if (!components_only) {
        LIB_LIBRARY_TYPE* library = lib_library_open_f(&item);
        if (library) {
            library_call(channel, library, ZV_SELECTOR_LIBRARY_START);
            stage_report(channel, selector_name(ZV_SELECTOR_CALLBACKS).c_str());
            lib_library_callbacks_init(library);
            stage_report(channel, selector_name(ZV_SELECTOR_LIBRARY_REFERENCE).c_str());
            lib_library_library_reference_set(library);
            library_call(channel, library, ZV_SELECTOR_REGISTER, reinterpret_cast<intptr_t>(&item));
            library_call(channel, library, ZV_SELECTOR_LIBRARY_END);
            lib_library_close(library);
        } else if (em_error_occurred_f()) {
            char message[EM_MESSAGE_LENGTH];
            em_error_message_get(message, sizeof message);
            failure = message;
        }
        em_error_reset();
    }
    stage_report(channel, kProbeUnloading);
    hc_library_close_f(held);
    hc_probe_channel_write(channel, failure.empty() ? std::string(kProbePassed) + (component ? kProbeComponent : "")
                                                    : kProbeFailed + one_field(failure));
    return 0;
}

std::vector<PCK_ROW_TYPE> pck_plug_in_rows_get_f() {
    // The filters each plug-in file registered, and the files the registry lists as failed.
    std::vector<std::pair<FM_FILE_IDENTIFIER_TYPE, std::string>> filters, failures;
    DT_DATA_HNDL directory = flt_filter_kind_directory_hndl_get_f();
    for (int32_t t = 0; directory && t < dt_data_element_count_get_f(directory); ++t) {
        DT_DATA_HNDL table = dt_data_element_hndl_get_f(directory, t);
        const int32_t kind = dt_data_kind_get_f(table);
        for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
            DT_DATA_HNDL element = dt_data_element_hndl_get_f(table, i);
            const FTL_FILTER_DATA_TYPE fields = **FTL_FILTER_DATA_HNDL(element.number());
            if (kind == FLT_FILTER_KIND_FAILED_PLUG_IN) {
                const char* reason = std::strstr(fields.name, " :");
                failures.push_back({fields.file, reason ? reason + 2 : fields.name});
            } else if (fields.external) {
                char name[FLT_NAME_SIZE] = "";
                // As the plug-in registered it: no kind's word added.
                flt_filter_name_get(kind, dt_data_kind_get_f(element), name, false);
                filters.push_back({fields.file, name});
            }
        }
    }
    auto find = [](const auto& list, const FM_FILE_IDENTIFIER_TYPE& file) {
        return std::find_if(list.begin(), list.end(),
                            [&](const auto& entry) { return fm_file_identifiers_equal(&entry.first, &file); });
    };
    auto row_of = [](const std::string& name, const std::string& path, int32_t state, const std::string& detail) {
        const int16_t status = state == PCK_ROW_LOADED   ? PCK_STRING_LOADED
                               : state == PCK_ROW_FAILED ? PCK_STRING_FAILED
                                                         : PCK_STRING_NOT_LOADED;
        return PCK_ROW_TYPE{name, hr_utf8_to_mac_roman(path), state, pck_text(status), detail};
    };
    std::vector<PCK_ROW_TYPE> rows;
    for (const PCK_PLUG_IN_TYPE& p : plug_ins_checked()) {
        const auto failure = find(failures, p.item);
        std::string detail = p.reason;
        int32_t state = p.verdict == PCK_FAILED ? PCK_ROW_FAILED : PCK_ROW_NOT_LOADED;
        if (p.verdict == PCK_PASSED && failure != failures.end()) {
            state = PCK_ROW_FAILED;
            detail = failure->second;
        } else if (p.verdict == PCK_PASSED) {
            state = PCK_ROW_LOADED;
            for (const auto& filter : filters)
                if (fm_file_identifiers_equal(&filter.first, &p.item))
                    detail += (detail.empty() ? "" : ", ") + filter.second;
            if (detail.empty()) detail = pck_text(p.component ? PCK_STRING_COMPONENTS : PCK_STRING_NO_FORMATS);
        }
        rows.push_back(row_of(p.item.name, p.path, state, detail));
    }
    for (const auto& [file, reason] : failures) {
        const std::vector<PCK_PLUG_IN_TYPE>& plug_ins = plug_ins_checked();
        const bool listed = std::any_of(plug_ins.begin(), plug_ins.end(), [&file = file](const PCK_PLUG_IN_TYPE& p) {
            return fm_file_identifiers_equal(&p.item, &file);
        });
        if (listed) continue;
        char path[1024] = "";
        const int16_t errors = em_error_count_get_f();
        fm_file_identifier_path_get_f(&file, path, sizeof path);
        em_error_count_set(errors);
        rows.push_back(row_of(file.name, path, PCK_ROW_FAILED, reason));
    }
    return rows;
}
