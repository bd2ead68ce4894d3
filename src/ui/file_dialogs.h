#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brinmar::ui {

// The filter every file dialog starts with. Filters are written as pairs of
// description and patterns joined by bars, patterns separated by ';':
// "Device Files (*.dev)|*.DEV|All Files|*.*". Patterns match without regard to
// case; the toolkit translates the text into its own form.
inline constexpr const char* all_files_filter = "All Files (*.*)|*.*";

// A file dialog shared by all commands. Title, filter and file name are state
// of the dialog, kept here rather than in the toolkit: a command sets what it
// needs, and whatever it does not set stays as the previous command left it.
class file_dialog {
public:
    virtual ~file_dialog() = default;

    void set_title(std::string title) { title_ = std::move(title); }
    void set_filter(std::string filter) { filter_ = std::move(filter); }
    // The proposed name: a bare name opens in the dialog's current folder.
    void set_file_name(std::string name) { file_name_ = std::move(name); }

    // Empty title: the toolkit's default ("Open", "Save As").
    const std::string& title() const { return title_; }
    const std::string& filter() const { return filter_; }
    const std::string& file_name() const { return file_name_; }

    // Shows the dialog modally with the current title, filter and file name.
    // Returns the chosen path, which also becomes file_name(); nullopt when
    // the user cancels, and then the state is unchanged (file_name() still
    // holds the proposed name).
    std::optional<std::string> run() {
        auto chosen = ask(title_, filter_, file_name_);
        if (chosen) file_name_ = *chosen;
        return chosen;
    }

protected:
    // The toolkit's part: show the dialog and return the chosen path (never
    // empty) or nullopt on cancel.
    virtual std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                           const std::string& file_name) = 0;

private:
    std::string title_;
    std::string filter_ = all_files_filter;
    std::string file_name_;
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
