// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/save_file.h"

#include <memory>
#include <utility>

#include "data/output_file.h"

namespace brinmar {

namespace {

// Replaces only the first occurrence of `written`; text that does not contain it comes back
// unchanged.
std::string renamed(std::string text, const std::string& written, const std::string& shown) {
    if (const auto at = text.find(written); at != std::string::npos) text.replace(at, written.size(), shown);
    return text;
}

// The data set's reports while it writes the temporary file, with the
// temporary name replaced by the one the user chose.
class final_name_reports : public GenHelper {
public:
    // Holds `reports` by reference, so it must not outlive the helper it forwards to. In
    // `save_file` that helper is kept alive in `own` for as long as the wrapper is installed.
    final_name_reports(GenHelper& reports, std::string written, std::string shown)
        : reports_(reports), written_(std::move(written)), shown_(std::move(shown)) {}
    void notice(const std::string& text) override { reports_.notice(renamed(text, written_, shown_)); }
    void progress(const std::string& text) override { reports_.progress(renamed(text, written_, shown_)); }
    void progress_fraction(const std::string& text, double fraction) override {
        reports_.progress_fraction(renamed(text, written_, shown_), fraction);
    }

private:
    GenHelper& reports_;
    std::string written_, shown_;
};

}  // namespace

void save_file(HYP_Data& data, const std::string& path, const std::function<void(const std::string&)>& writer) {
    save_file(data, path, {data.data_file, data.water_file, data.ctd_file.file_name}, writer);
}

void save_file(HYP_Data& data, const std::string& path, const std::vector<std::string>& inputs,
               const std::function<void(const std::string&)>& writer) {
    output_rules rules;
    rules.overwrite = true;
    // Inputs for which `identity_of` gives nothing are left out of the rules.
    for (const std::string& input : inputs)
        if (const auto identity = identity_of(input)) rules.inputs.push_back(*identity);
    write_output(path, rules, [&](const std::string& write_path) {
        // The writer is writing straight to `path`, so the reports already name it and need no
        // renaming.
        if (write_path == path) {
            writer(write_path);
            return;
        }
        std::unique_ptr<GenHelper> own = std::move(data.helper);
        if (own) data.helper = std::make_unique<final_name_reports>(*own, write_path, path);
        try {
            writer(write_path);
        } catch (...) {
            data.helper = std::move(own);
            throw;
        }
        data.helper = std::move(own);
        // The status text set while writing, such as the one `finish_saving` sets, names the
        // temporary path and is rewritten to name `path`.
        data.status_text = renamed(data.status_text, write_path, path);
    });
}

}  // namespace brinmar
