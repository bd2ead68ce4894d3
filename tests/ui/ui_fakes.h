#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted stand-ins for the toolkit: what the application logic is tested
// against instead of windows.

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "ui/clock.h"
#include "ui/failure_report.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/modal_form.h"
#include "ui/progress_report.h"
#include "ui/settings_store.h"
#include "ui/text_sink.h"

namespace brinmar::fakes {

// A clock that moves only when told. Its local time is UTC, so that texts
// do not depend on the machine's time zone.
class manual_clock : public ui::clock {
public:
    explicit manual_clock(std::time_t start) : now_(start) {}
    void advance(std::time_t seconds) { now_ += seconds; }
    std::time_t now() const override { return now_; }
    std::tm local_time(std::time_t t) const override { return *std::gmtime(&t); }

private:
    std::time_t now_;
};

// Message boxes that answer from a script (ok once the script runs out) and
// remember every showing.
class scripted_message_boxes : public ui::message_boxes {
public:
    struct shown {
        std::string text, title;
        ui::buttons offered;
        bool operator==(const shown&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const shown& s) {
            return os << "{\"" << s.text << "\", \"" << s.title << "\"}";
        }
    };
    std::deque<ui::answer> answers;
    std::vector<shown> showings;
    // Runs while each box is open: a person taking their time.
    std::function<void()> while_open;

    ui::answer show(const std::string& text, const std::string& title, ui::buttons offered) override {
        showings.push_back({text, title, offered});
        if (while_open) while_open();
        if (answers.empty()) return ui::button::ok;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Answers from a script (cancel once it runs out) and remembers each showing.
class scripted_folder_chooser : public ui::folder_chooser {
public:
    struct shown {
        std::string title, start_folder;
        bool operator==(const shown&) const = default;
    };
    std::deque<std::optional<std::string>> answers;
    std::vector<shown> showings;

    std::optional<std::string> choose(const std::string& title, const std::string& start_folder) override {
        showings.push_back({title, start_folder});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

using stored_value = std::variant<std::string, std::int32_t>;

// A settings store in memory that keeps each value's type, as a registry key
// does. It can refuse every write (a store without the right to write), one
// named value, or throw (as no store should).
class memory_settings_store : public ui::settings_store {
public:
    std::map<std::string, stored_value> values;
    bool writable = true;
    std::string refused_name;
    bool throw_on_write = false;
    std::vector<std::string> writes;  // "name:string" / "name:int", in order

    std::optional<std::string> read_string(const std::string& name) override {
        const auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
        return std::get<std::string>(it->second);
    }
    std::optional<std::int32_t> read_int(const std::string& name) override {
        const auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::int32_t>(it->second)) return std::nullopt;
        return std::get<std::int32_t>(it->second);
    }
    bool write_string(const std::string& name, const std::string& value) override {
        return write(name, value, "string");
    }
    bool write_int(const std::string& name, std::int32_t value) override { return write(name, value, "int"); }

    // The string stored under `name`; empty when there is none.
    std::string string_value(const std::string& name) { return read_string(name).value_or(""); }

private:
    bool write(const std::string& name, stored_value value, const char* type) {
        if (throw_on_write) throw std::runtime_error("the store went away");
        if (!writable || name == refused_name) return false;
        values[name] = std::move(value);
        writes.push_back(name + ":" + type);
        return true;
    }
};

// An open-file dialog that answers from a script (cancel once it runs out)
// and remembers what each showing displayed.
class scripted_open_file_dialog : public ui::open_file_dialog {
public:
    struct shown {
        std::string title, filter, file_name;
        bool operator==(const shown&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const shown& s) {
            return os << "{\"" << s.title << "\", \"" << s.filter << "\", \"" << s.file_name << "\"}";
        }
    };
    std::deque<std::optional<std::string>> answers;
    std::vector<shown> showings;

protected:
    std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                   const std::string& file_name) override {
        showings.push_back({title, filter, file_name});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The save-file counterpart: cancels unless scripted.
class scripted_save_file_dialog : public ui::save_file_dialog {
public:
    std::deque<std::optional<std::string>> answers;
    int showings = 0;
    std::vector<std::string> proposed;  // the file name each showing proposed
    std::vector<std::string> titles, filters;  // and its title and filter
    // Runs while each showing is open: a person taking their time.
    std::function<void()> while_open;

protected:
    std::optional<std::string> ask(const std::string& title, const std::string& filter,
                                   const std::string& file_name) override {
        ++showings;
        if (while_open) while_open();
        proposed.push_back(file_name);
        titles.push_back(title);
        filters.push_back(filter);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A label, caption or status line that remembers every text it was given.
class recording_text_sink : public ui::text_sink {
public:
    std::vector<std::string> texts;
    // The last text was shown as needing action.
    bool needs_action = false;
    void set_text(const std::string& text) override {
        texts.push_back(text);
        needs_action = false;
    }
    void set_text_needing_action(const std::string& text) override {
        texts.push_back(text);
        needs_action = true;
    }
    std::string text() const { return texts.empty() ? std::string() : texts.back(); }
};

// The default failure report, remembering each text.
class recording_failure_report : public ui::failure_report {
public:
    std::vector<std::string> reports;
    void report(const std::string& text) override { reports.push_back(text); }
};

// The progress report of long work, remembering each step.
class recording_progress_report : public ui::progress_report {
public:
    struct step {
        std::string text;
        double fraction;
    };
    std::vector<step> steps;
    void show_progress(const std::string& text, double fraction) override { steps.push_back({text, fraction}); }
};

// Shows modal windows by script: one step per showing (the user's presses on
// the window), then the close box, which leaves the result a step set or,
// when none did, cancel.
class scripted_modal_host : public modal_host {
public:
    std::deque<std::function<void()>> steps;
    int showings = 0;

    void run_modal(modal_form& form) override {
        ++showings;
        if (!steps.empty()) {
            steps.front()();
            steps.pop_front();
        }
        form.FormClose();
    }
};

}  // namespace brinmar::fakes
