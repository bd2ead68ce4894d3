#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/settings_store.h"

namespace brinmar::ui {

// The filter every file dialog starts with. Filters are written as pairs of
// description and patterns joined by bars, patterns separated by ';':
// "Device Files (*.dev)|*.DEV|All Files|*.*". Patterns match without regard to
// case; the toolkit translates the text into its own form.
inline constexpr const char* all_files_filter = "All Files (*.*)|*.*";
// Brinmar's own kinds, each with every file as the second choice.
inline constexpr const char* data_files_filter = "Data Files (*.dat)|*.dat|All Files|*.*";
inline constexpr const char* binary_files_filter = "Binary Files (*.bin)|*.bin|All Files|*.*";

// A file dialog shared by all commands. Title, filter and file name are state
// of the dialog, kept here rather than in the toolkit: a command sets what it
// needs, and whatever it does not set stays as the previous command left it.
//
// Each command names its purpose when it runs the dialog ("open_data",
// "save_image"). A file name stays offered only to the purpose that chose it
// or to the command that proposed it, so one command never pre-selects the
// file another one chose. With a settings store, each purpose keeps the
// folder of its last chosen file between runs of the program (the value
// folder_value_prefix + purpose), and a bare proposed name, or none, opens
// there. The empty purpose keeps nothing.
class file_dialog {
public:
    static constexpr const char* folder_value_prefix = "lastdir_";

    virtual ~file_dialog() = default;

    void set_title(std::string title) { title_ = std::move(title); }
    void set_filter(std::string filter) { filter_ = std::move(filter); }
    // The proposed name: a bare name opens in the dialog's current folder.
    void set_file_name(std::string name) {
        file_name_ = std::move(name);
        name_proposed_ = true;
    }
    // Where the folders of the purposes are kept; null (the default): nowhere.
    void remember_folders_in(settings_store* store) { folders_ = store; }
    // For the next run only: the name the command will really write for the
    // path typed and the filter entry chosen (an extension added). The
    // dialog returns that name, and a save dialog asks about overwriting it
    // rather than the name as typed. Without one, the name as typed.
    using name_completion = std::function<std::string(const std::string& chosen, int filter_index)>;
    void complete_names_with(name_completion complete) { complete_ = std::move(complete); }

    // Empty title: the toolkit's default ("Open", "Save As").
    const std::string& title() const { return title_; }
    const std::string& filter() const { return filter_; }
    const std::string& file_name() const { return file_name_; }
    // The filter entry (counted from 0) the user had chosen when the last
    // showing was accepted; 0 until then.
    int selected_filter() const { return selected_filter_; }

    // Shows the dialog modally with the current title, filter and file name.
    // Returns the chosen path, which also becomes file_name(); nullopt when
    // the user cancels, and then the state is unchanged (file_name() still
    // holds the proposed name, or is empty when the name left from another
    // purpose was not offered).
    std::optional<std::string> run(const std::string& purpose = {}) {
        if (!name_proposed_ && purpose != last_purpose_) file_name_.clear();
        name_proposed_ = false;
        last_purpose_ = purpose;
        struct forget {  // the completion serves this run, whatever ends it
            name_completion& complete;
            ~forget() { complete = nullptr; }
        } once{complete_};
        auto chosen = ask(title_, filter_, in_remembered_folder(purpose, file_name_));
        if (chosen) {
            file_name_ = *chosen;
            remember_folder(purpose, *chosen);
        }
        return chosen;
    }

    // The folder part of `path` (without its last separator), empty for a
    // bare name.
    static std::string folder_of(const std::string& path) {
        const auto end = path.find_last_of(separators);
        return end == std::string::npos ? std::string() : path.substr(0, end == 0 ? 1 : end);
    }

protected:
    // The toolkit's part: show the dialog and return the chosen path (never
    // empty) or nullopt on cancel. `file_name` is a path, a bare name (in the
    // dialog's current folder), a folder ending in a separator (start there,
    // propose no name) or empty.
    virtual std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                           const std::string& file_name) = 0;

    // For ask(): the filter entry the user chose.
    void set_selected_filter(int index) { selected_filter_ = index; }
    // For ask(): the name that will be written for `chosen` with filter
    // entry `filter_index` (see complete_names_with).
    std::string completed_name(const std::string& chosen, int filter_index) const {
        return complete_ ? complete_(chosen, filter_index) : chosen;
    }

private:
#ifdef _WIN32
    static constexpr const char* separators = "/\\";
#else
    static constexpr const char* separators = "/";
#endif

    std::string in_remembered_folder(const std::string& purpose, const std::string& name) const {
        if (folders_ == nullptr || purpose.empty() || !folder_of(name).empty()) return name;
        const auto folder = folders_->read_string(folder_value_prefix + purpose);
        if (!folder || folder->empty()) return name;
        const bool ends_with_separator = std::string(separators).find(folder->back()) != std::string::npos;
        return *folder + (ends_with_separator ? "" : "/") + name;
    }

    void remember_folder(const std::string& purpose, const std::string& chosen) {
        const std::string folder = folder_of(chosen);
        if (folders_ == nullptr || purpose.empty() || folder.empty()) return;
        // A folder not remembered costs the user one click next time; it is
        // no reason to interrupt the command.
        (void)folders_->write_string(folder_value_prefix + purpose, folder);
    }

    std::string title_;
    std::string filter_ = all_files_filter;
    std::string file_name_;
    bool name_proposed_ = false;
    std::string last_purpose_;
    int selected_filter_ = 0;
    settings_store* folders_ = nullptr;
    name_completion complete_;
};

// Chooses an existing file to read.
class open_file_dialog : public file_dialog {};

// Chooses a file to write. The toolkit asks before an existing file is
// overwritten (a "no" there is a cancel) and hides read-only files.
class save_file_dialog : public file_dialog {};

// The platform's folder chooser; it keeps no state between calls.
class folder_chooser {
public:
    virtual ~folder_chooser() = default;

    // Shows the chooser modally under `title`, starting in `start_folder` (empty:
    // the toolkit's choice). Returns the chosen folder, or nullopt on cancel.
    virtual std::optional<std::string> choose(const std::string& title, const std::string& start_folder) = 0;
};

}  // namespace brinmar::ui
