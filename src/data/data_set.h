#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/binning.h"
#include "data/ctd_data.h"
#include "data/ctd_lag.h"
#include "data/filtered_switching.h"
#include "data/gen_helper.h"
#include "data/continuous_split.h"
#include "data/meter_clock_start.h"
#include "data/quality_flags.h"
#include "data/residual_temperature.h"
#include "data/rottgers_scattering.h"
#include "data/tsc_table.h"
#include "instrument/hyp_data.h"
#include "instrument/record_store.h"

namespace brinmar {

// The one data set of the program: the records of one measurement, their
// wavelengths and header, per-record CTD and onboard values, the coefficient
// table, the water blank and every correction setting.
//
// Stored records are never corrected; correct_one_line and corrected_series
// return corrected copies. Every record has one a value per entry of a_wl and
// one c value per entry of c_wl, and the two lists have the same length.
// Failures throw brinmar::failure with the text the user reads; the data set
// never shows anything itself.
class HYP_Data {
public:
    using hyp_data = brinmar::hyp_data;

    // What the data set holds.
    enum kinds { nothing = 0, hyp_kind = 1, flt_kind = 2, water_kind = 3, processed_kind = 4 };

    explicit HYP_Data(std::unique_ptr<GenHelper> helper = std::make_unique<GenHelper>());

    void append_record(const hyp_data& record) { records.push_back(record); }

    // Chooses tsc_a and tsc_c from tsc_table for the current wavelengths: the
    // last row whose wavelength does not exceed the channel's. Nine-channel
    // data get their own temperature coefficients. Throws "grumble grumble"
    // when a nine-channel channel's a and c rows disagree in a way the
    // whole-nanometre table cannot serve.
    void assign_ts_coefficients();

    // Chooses the scattering reference channels nearest to `wavelength_nm`
    // (ties keep the lower index; a and c each from their own list) and
    // returns the a reference's wavelength. A request 99999 nm or more from
    // every channel keeps the previous choice. Throws
    // "set_scat_ref called before wavelengths are defined." without
    // wavelengths.
    double set_scat_ref(double wavelength_nm);

    // Record `line` with the switched-on corrections applied, in this order:
    // temperature, salinity, water blank, scattering (a only). Processed data
    // come back unchanged.
    hyp_data correct_one_line(int line) const;

    // Channel `channel` (of a when is_a, else of c) over all records, through
    // the same corrections: each value equals the one correct_one_line gives
    // for that record whenever correct_one_line succeeds. The CTD source is
    // read without asking whether it was merged (before a merge it holds the
    // onboard values). From `first_line` on, only the records from that one:
    // the values of a series that grows (each record's values depend on that
    // record, its per-line rows and series_inputs alone).
    std::deque<double> corrected_series(int channel, bool is_a, std::size_t first_line = 0) const;

    // Everything corrected_series reads apart from the records and their
    // per-line rows (CTD, onboard, fitted): while two readings compare equal
    // and those stay as they were, a record's corrected values stay too.
    struct series_settings {
        bool do_temp, do_saln, do_water, do_scat, do_residual, is_processed, ctd_merged, scat_skip_negative;
        int temp_source, saln_source, scat_method, scat_ref_a, scat_ref_c;
        double const_temp, const_saln, factory_temp, water_temp;
        double rottgers[3];
        double residual[7];
        std::size_t channels, water_channels, tsc_channels;
        friend bool operator==(const series_settings&, const series_settings&) = default;
    };
    series_settings series_inputs() const;

    // The residual temperature difference (degrees C) fitted to each record
    // after the temperature, salinity and water steps, as the plots read the
    // sources; not-a-number where a record cannot be fitted. Throws as
    // corrected_series does, and when the wavelengths hold no channel in the
    // fit window.
    std::vector<double> residual_temperatures() const;
    // How many of them are not-a-number: records correct_one_line writes as
    // not-a-number throughout, since they could not be corrected.
    std::size_t residual_failures() const;

    // One QARTOD-style flag per record (quality_flag values): gap in time,
    // and gross range, spike and flat line of every stored a and c value;
    // with one record_checks entry per record, also the internal temperature
    // outside temp_bins and records the decoder lost before it.
    std::vector<std::uint8_t> record_flags() const;
    // Whether the quality flags leave record `line` out (flags_exclude on and
    // the record flagged fail or missing), given record_flags().
    bool excluded_by_flags(const std::vector<std::uint8_t>& flags, std::size_t line) const {
        return flags_exclude && line < flags.size() && (flags[line] == flag_fail || flags[line] == flag_missing);
    }

    // Filtered periods of a flow-through system found from the step in the
    // stored c of the channel nearest detection.channel_nm (see
    // periods_from_steps).
    std::vector<filtered_period> filtered_periods(const switching_detection& detection) const;
    // The particulate file of the switching settings below: the filtered
    // periods switching_periods gives, then for every total-water record
    // that `switching` keeps (see particulate_roles) its time, ap and cp
    // (stored values less the dissolved part interpolated in time between
    // the periods' stable middles), ag and cg, all at the a wavelengths (c
    // interpolated linearly to them), and, while switching.span is marked,
    // span_flag: 3 for a record before the first or after the last period, 1
    // between periods. The header says how the periods were found, the
    // flush time, what became of the records outside and how many there
    // were, the step's channel by its own wavelength (and the one asked
    // for). Returns the counts. Throws "No filtered period was found to take
    // the dissolved part from." and as the other writers.
    particulate_counts write_particulate(const std::string& path);
    // The filtered periods of the switching settings below: the records
    // inside valve_schedule's intervals (switching_by_schedule), else those
    // found from the step in c with switching_from_steps.
    std::vector<filtered_period> switching_periods() const;

    // Reading files. Fills the data set from a text file told apart by its
    // second line, case ignored: "HYP"/"FLT" an instrument-style file of that
    // model (from our writers or the maker's software), "Brinmar" a processed
    // file, "Water" a water calibration file. Lines may end in CR LF or LF.
    // Records and wavelengths are appended (load into a fresh data set), each
    // record with its onboard row (temp, pres) in onboard_per_line and
    // ctd_per_line; a data line with fewer values than channels is skipped
    // and reported through helper->notice. An instrument-style file whose
    // header announces the meter's temperature columns (see
    // meter_temperature_columns.h) gives each record its record_checks entry
    // and its external temperature as the onboard one, and temp_bins from its
    // device-file lines; refused, naming the line, when the announcement
    // names another column or the title row does not name them where it
    // says. Processed data are marked so that no correction applies to them
    // again. Every thousandth data line
    // reports "Reading line N" with the part of the file read.
    // as_water makes an instrument file's records the water blank (their
    // means in water_a/water_c, water_file set) and takes a water calibration
    // file (water_temp set); records and wavelengths stay as they are. A water
    // calibration file is refused without as_water, a processed file with it.
    // Throws failure, leaving the data set unchanged: "Unable to open file.",
    // "File does not appear to be an HYP or FLT file." (also for an instrument
    // file without its channel lines), "can't figure out where I am" (a
    // processed file cut short in its header or with unreadable titles),
    // "grumble grumble" (a nine-channel file whose wavelengths the
    // coefficient table cannot serve, see assign_ts_coefficients), "A
    // processed file cannot be used as a water calibration.", "Water has
    // differing number of wavelengths than data file!" (an instrument file as
    // water). A water calibration file leaves kind and header_lines as they
    // were (sets water_file); it is refused with "You can not load water
    // files as data.  This will be changed in the next release.\n" without
    // as_water (nothing changed), and with water_records emptied for "Water
    // file not from the same device as data file", "Water has differing
    // number of wavelengths than data file!", "The water calibration file is
    // incomplete.".
    void load_file(const std::string& path, bool as_water);
    // An instrument data file read as load_file(path, false) reads it into a
    // fresh data set, but handed over `batch` records at a time, so that
    // memory stays the same however long the file: `take` is called whenever
    // records holds `batch` of them and once at the end with the rest
    // (perhaps none); records, corrected_records and the per-line rows are
    // emptied after each call. From the first call on, wavelengths, kind,
    // coefficients, data_file and the scattering reference (715 nm) are as
    // load_file sets them; the data set is left as load_file leaves it, but
    // for the records. A processed file is read whole before the one call.
    // Throws what load_file and `take` throw.
    void load_file_in_batches(const std::string& path, std::size_t batch, const std::function<void()>& take);
    // Gives each record the CTD row of ctd_file nearest in time (ties keep the
    // earlier row) in ctd_per_line, its time replaced by the record's, and
    // sets ctd_merged. Records and CTD rows must each run forward in time.
    // Records without a row in ctd_per_line or onboard_per_line (acquisition,
    // raw import) get a zero row first. Throws "The CTD file holds no data."
    // or "There are no records to merge CTD data with." and then changes
    // nothing; so too when no record time (lag added) lies within the CTD
    // file's times, naming both spans. Records outside them are counted and
    // the count reported through helper->warning.
    void merge_ctd();
    // The same; without refuse_without_overlap a data set wholly outside the
    // CTD's times is merged and reported (one part of a file read in parts).
    void merge_ctd(bool refuse_without_overlap);
    // The lag of the CTD to the meter (ctd_lag_ms) estimated by
    // cross-correlation of the CTD file's temperature with, for
    // lag_source_onboard, the meter's own external temperature
    // (onboard_per_line), or the stored values of a or c channel `channel`.
    // Throws "The CTD file holds no data.", "There are no records to merge
    // CTD data with.", "Channel N is not in the data.", and as
    // brinmar::estimate_ctd_lag.
    enum lag_sources { lag_source_onboard = 0, lag_source_a = 1, lag_source_c = 2 };
    lag_estimate estimate_ctd_lag(int source, int channel, const lag_settings& settings) const;

    // Writing files. Every writer replaces the file, in text mode (CR LF
    // line ends on Windows); an open failure throws "Unable to open file for
    // saving.  Is this file opened in another program?". Data values carry
    // 10 significant digits, header numbers 6, whatever the C locale. A list
    // of line indices naming a record the data set does not hold throws
    // before anything is written.
    //
    // The processed file: its header, then every record corrected. Its
    // scattering line names the method scat_method applies; its title row
    // names every column, the time first. Refused for processed data
    // (is_processed), whose values already carry corrections:
    // text_file::processed_again_text.
    void write_processed(const std::string& path, bool with_ctd, bool with_chl);
    // What the save commands write: write_processed of every record. The
    // chlorophyll column reads corrected_records, so with with_chl they are
    // made anew first from the records as now corrected (replaced, never
    // appended to); without it they are emptied, since nothing would read
    // them. Reports "Correcting line N" with the part done while it makes
    // them, then as write_processed; throws what correct_one_line and
    // write_processed throw.
    void save_processed(const std::string& path, bool with_ctd, bool with_chl);
    // The same for the listed records only (all of them when empty).
    void write_processed_lines(const std::string& path, const std::vector<int>& lines, bool with_ctd,
                               bool with_chl);
    // The processed file written as batches of records arrive (without
    // chlorophyll, bins or flags, which need every record at once):
    // start_processed opens `path` and writes the header write_processed
    // would write for the data set as it stands, append_processed the lines
    // of the records held, corrected as write_processed corrects them, and
    // text_file::finish_saving closes the file. Together they write what
    // write_processed writes for all the records. Refused as write_processed
    // refuses.
    void start_processed(std::ofstream& out, const std::string& path, bool with_ctd);
    void append_processed(std::ostream& out, bool with_ctd);
    void write_instrument_header(std::ostream& out) const;
    // Data lines of the listed records (all of them when the list is empty),
    // or with `average` one line of their means, without a line end.
    // with_residual adds each line's residual_temperature after the other
    // columns, then `flags` (one per record) each line's flag (not to averages).
    // Each line written reports "Writing line N" with the part of the list done.
    // with_meter_temperatures (not to averages) adds the meter's temperatures
    // of each record after all of them, as write_meter_temperatures says.
    void write_lines(std::ostream& out, std::vector<int> lines, bool corrected, bool average, bool with_ctd,
                     bool instrument_order, bool with_chl, bool with_residual = false,
                     const std::vector<std::uint8_t>* flags = nullptr, bool with_meter_temperatures = false);
    // The residual temperature difference correct_one_line fits to record
    // `line` (degrees C), from the same sources; throws as correct_one_line.
    double residual_temperature(int line) const;
    // One bin of the processed file (do_bin): the chosen statistic with its
    // spread (bin_value) of every column of the bin's records. a and c per
    // channel in a_wl and c_wl order; the CTD values (with_ctd), the
    // chlorophyll estimate (with_chl) and the residual temperature difference
    // (do_residual) when asked for, else left as they are.
    struct bin_summary {
        std::size_t count = 0;  // records in the bin
        bin_value time;
        double first_time_ms = 0.0, last_time_ms = 0.0;  // of the records taken into the bin
        std::vector<bin_value> a, c;
        bin_value temp, saln, pres, chl, residual;
    };
    // Every bin of the records in time order, each corrected and summarised
    // on its own, so that the memory needed is that of one bin. With
    // flags_exclude, records flagged fail or missing take no part and a bin
    // left without records is not given. Throws what the processed file's
    // writers throw for a record short of values or of a CTD row, and what
    // correct_one_line throws.
    void for_each_bin(bool with_ctd, bool with_chl, const std::function<void(const bin_summary&)>& each) const;
    // Lines of the processed file's header naming what the processing
    // beyond the standard corrections did, each starting "Processing: ";
    // none when nothing of it is switched on.
    std::vector<std::string> processing_lines() const;
    // The listed records corrected. With every correction off, an
    // instrument-style file as write_raw_text writes; with any on, the
    // processed file of those records (CTD columns when merged), whose header
    // names what was applied, so that it is read back as corrected. Refused
    // for processed data, as write_processed is.
    void write_selected(const std::string& path, const std::vector<int>& lines);
    void write_raw_text(const std::string& path);
    // The instrument-style files (write_raw_text, write_selected, continuous
    // saving) add the meter's temperatures of each record (from
    // record_checks, else the record store's checks) after the a and c columns: announced by a header line
    // and titled in the title row, which the nine-channel files then get
    // too (see meter_temperature_columns.h). A record without them gets
    // "nan". Continuous saving keeps what it was when started. Off: the
    // files are what they always were.
    bool write_meter_temperatures = false;
    // Continuous saving during acquisition: the header once, then on every
    // tick the records not yet written, flushed to the system each time.
    // cont_saved_count counts them per data set, from 0 at every start.
    // Throws when the file cannot be opened or written, and when appending
    // without a start.
    void start_cont_saving(const std::string& path);
    void append_cont_saving();
    // Takes continuous saving up again after its stream was closed or a
    // write failed: the file is cut back to cont_saved_bytes (a failed write
    // may have left part of a line) and appended to, so the next append
    // writes the records not yet saved, nothing twice. A file that is gone,
    // shorter than that, or never got its whole header is started anew
    // (header, then every record held at the next append). Throws like
    // start_cont_saving, the stream then closed.
    void resume_cont_saving(const std::string& path);
    // Cuts continuous saving into one file per UTC hour or day, each with
    // the whole header; kept as it was when saving started. The path given
    // to start_cont_saving and resume_cont_saving is then the chosen name,
    // and a record goes to the file of its own period (split_file_name),
    // opened on the first record of that period: a period without records
    // gets no file. A record stamped earlier than the file being written
    // stays in it, so no file is ever written twice. A failure to open the
    // next file throws as a failed write does; resume_cont_saving tries
    // that file again. Without the acquisition's start (start) the records
    // cannot be placed on the calendar and nothing is cut.
    continuous_split cont_split = continuous_split::never;
    // The file continuous saving writes now: the chosen name uncut, else the
    // current period's file; empty before the first record was given one.
    std::string cont_file_path() const;
    // Continuous saving was started and its file is open, or (cut) waits
    // for the first record to open one.
    bool cont_saving_ready() const;
    // (a(676) - a(650)) / c(650) of corrected_records[line]; 0 when a(715)
    // exceeds a(650) by more than 0.001. Throws when there is no such entry.
    double chl_a(int line) const;
    // A water calibration file from the mean of the listed clean-water records.
    void write_water_file(const std::string& path, const std::vector<int>& lines, double water_temperature);
    // The device file again, its offsets lowered by the mean corrected values
    // of the listed records. Refused before the file is created when
    // header_lines lacks lines of the device file.
    void write_device_file(const std::string& path, const std::vector<int>& lines);

    // Files and header.
    std::string data_file;
    std::string water_file;
    int kind = nothing;
    bool is_processed = false;
    // The device file's lines, from an acquisition or as a data file carries
    // them: continuous-spectrum 10 header lines, one per channel and the two
    // trailing lines (kept empty when a data file lacks them); nine-channel 9
    // header lines, the 18 column lines and the lines after them. A processed
    // or water calibration file keeps only its second line.
    std::deque<std::string> header_lines;
    // When the acquisition started, in UTC, as the acquisition took it or a
    // file's start line carries it; the text writers write it back. Nothing
    // when not known (a file without the line).
    std::optional<meter_clock_start> start;
    long serial = 0;
    double factory_temp = 0.0;  // degrees C
    int num_wl = 0;
    std::string status_text;
    // What the last load_file skipped (lines with fewer values than
    // channels), as the notices said it; empty when nothing was skipped.
    std::string skipped_lines_text;

    // Wavelengths and column layout.
    std::deque<double> a_wl, c_wl;  // nm
    std::deque<int> a_order, c_order;
    std::deque<char> column_kinds;

    // Records and derived data.
    // The records, in order. During an acquisition the same records as the
    // reader's: it appends, the data set and the views read them.
    record_store records;
    // What the decoder knew of each record (acquisition, raw import), one
    // per record; for records read from files only when the file carries
    // the meter's temperature columns (then with nothing lost before any).
    std::vector<decoder_check> record_checks;
    // The device file's internal temperature bins (degrees C) of the meter
    // that decoded the records (also as a file with the meter's temperature
    // columns carries them among its device-file lines); empty when not known.
    std::vector<double> temp_bins;
    std::deque<hyp_data> water_records;
    // Corrected copies of every record, read by the chlorophyll estimate
    // alone: made by the save that writes it (save_processed), emptied by
    // any other save and when acquisition stops.
    std::deque<hyp_data> corrected_records;
    std::deque<double> water_a, water_c;  // 1/m
    double water_temp = -1.0;             // degrees C
    bool water_loaded = false;

    // CTD and sensor values; the per-line lists hold one row per record.
    CTD_Data ctd_file;
    CTD_Data ctd_per_line;
    CTD_Data onboard_per_line;
    // Whether onboard_per_line holds the meter's own temperatures: a data
    // file read with its temperature column, or records decoded from a raw
    // capture of the continuous-spectrum meter (its external temperature).
    // Without them the onboard source is refused with onboard_refusal_text.
    bool onboard_temperatures = false;
    static constexpr const char* onboard_temperature_missing_text =
        "These records hold no temperature from the meter's own sensors (their file has no temperature column), "
        "so the onboard source would take every temperature as 0 degrees.  Choose a constant or the CTD file.";
    static constexpr const char* onboard_no_external_sensor_text =
        "The nine-channel meter has no external temperature sensor: its records hold no water temperature of the "
        "meter's own, so the onboard source has none to take.  Choose a constant or the CTD file.";
    // Records of a file with the meter's temperature columns whose external
    // temperature the file does not give ("nan" or nothing there).
    std::size_t onboard_temperature_gaps = 0;
    // Why the onboard source is refused: which of the texts above fits this
    // data set, or how many records lack the external temperature (those of
    // a file, or those the meter sent, as onboard_from_meter says).
    std::string onboard_refusal_text() const;
    // During an acquisition: the external temperature of each record whose
    // decoder check (record_checks) has arrived since the last call becomes
    // its onboard row, so that the onboard source and the lag take live
    // records as they take a capture's. onboard_temperatures holds while
    // every record has one; a record without one (the meter's reading could
    // not be decoded) is counted in onboard_temperature_gaps. Rows beyond
    // record_checks (a new acquisition) are dropped first. The nine-channel
    // meter has no external sensor: nothing is taken.
    void take_meter_onboard_temperatures();
    bool onboard_from_meter = false;  // the onboard rows are the meter's decoded readings
    CTD_Data fitted_per_line;
    bool ctd_loaded = false;
    bool ctd_merged = false;
    // The merge gives the record at time t the CTD row nearest to t + ctd_lag_ms.
    double ctd_lag_ms = 0.0;
    double ctd_merged_lag_ms = 0.0;  // the lag the last merge applied
    // When ctd_lag_ms was estimated: what the CTD temperature was correlated
    // with ("the meter's temperature", "c400.5") and the estimate, for the
    // processed header; empty text when the lag was given.
    std::string ctd_lag_estimated_from;
    lag_estimate ctd_lag_estimated;

    // Correction settings.
    bool do_temp = false;
    bool do_saln = false;
    bool do_water = false;
    bool do_scat = false;
    int temp_source = 1;  // 1 constant, 2 CTD, 3 onboard, 4 fitted
    int saln_source = 1;  // 1 constant, 2 CTD
    double const_temp = 0.0;  // degrees C
    double const_saln = 0.0;  // psu
    int scat_method = 0;      // 1 baseline, 2 proportional, 3 percentage of b, 4 Röttgers et al. 2013
    rottgers_settings rottgers;  // scat_method 4
    // The residual temperature and scattering fit; when on it replaces the
    // scattering step and corrects c for the fitted temperature too.
    bool do_residual = false;
    residual_settings residual;
    // The processed file holds one line per bin of records instead of one
    // per record: the statistic of every column, then its standard
    // deviation (columns titled sd_...), then the records in the bin (n).
    bool do_bin = false;
    bin_settings binning;
    // Quality flags: do_flags adds the column "flag" to the processed file
    // (not binned); flags_exclude leaves records flagged fail or missing out
    // of the bins.
    bool do_flags = false;
    bool flags_exclude = false;
    quality_settings quality;
    // Particulate by filtered switching: while do_switching is on the time
    // views mark the filtered periods switching_periods gives.
    bool do_switching = false;
    switching_detection switching_from_steps;
    switching_settings switching;
    bool switching_by_schedule = false;
    std::vector<std::pair<double, double>> valve_schedule;  // [start, end] in ms
    // The time views draw the residual temperature difference (degrees C)
    // beside a and c while this and do_residual are on.
    bool plot_residual = false;
    bool scat_label_baseline = false;  // the make-water dialog's wording; files name scat_method
    bool scat_skip_negative = false;
    int scat_ref_a = -1, scat_ref_c = -1;  // indices into a_wl and c_wl
    double scat_ref_wl_a = 0.0, scat_ref_wl_c = 0.0;
    std::deque<mts::tsc_data> tsc_table;
    std::deque<mts::tsc_data> tsc_a, tsc_c;

    // Output and status.
    std::ofstream cont_stream;
    std::size_t cont_saved_count = 0;  // records continuous saving has written
    std::uintmax_t cont_saved_bytes = 0;  // the file's length after its last successful write
    std::unique_ptr<GenHelper> helper;

private:
    // The rest of a file whose first two lines load_file has read and told
    // apart; each commits nothing before the header has been read and checked.
    // Refusals of unreadable numbers name `path`, the line and the column.
    void read_hyp_lines(std::istream& in, const std::string& path, bool as_water);
    void read_flt_lines(std::istream& in, const std::string& path, bool as_water);
    void read_processed_file(std::istream& in, const std::string& path, bool as_water);
    void read_water_file(std::istream& in, const std::string& path, bool as_water);
    void write_binned_lines(std::ostream& out, bool with_ctd, bool with_chl);
    void write_processed_header(std::ostream& out, bool with_ctd, bool with_chl, bool binned);
    // load_file_in_batches: records per batch, and what is called when that
    // many are held; empty for a whole load.
    std::size_t batch_records_ = 0;
    std::function<void()> batch_full_;
    // Whether the continuous-saving file was started with the meter's
    // temperature columns: its appended lines must match its header.
    bool cont_meter_temperatures_ = false;
    // Cut continuous saving: how, the chosen name, the UTC start of the
    // period whose file is current (none before the first record), and the
    // index of that file's first record.
    continuous_split cont_split_applied_ = continuous_split::never;
    std::string cont_chosen_path_;
    std::optional<std::int64_t> cont_period_;
    std::size_t cont_file_first_ = 0;
    // The file of `period` made anew, header written, its first record
    // `first`; throws like start_cont_saving.
    void open_cont_period(std::int64_t period, std::size_t first);
    void append_cont_saving_cut();

    struct sample {  // what one record was measured in
        double temp;  // degrees C
        double saln;  // psu
    };
    // One record's values at the scattering reference channels, corrected
    // for temperature, salinity and water: a at the a reference, c at the c
    // reference, c at the a reference's index; and whether the term applies.
    struct references {
        double a_ref, c_ref, c_at_a_ref;
        bool apply;
    };
    void check_can_correct(std::size_t line) const;
    sample sample_for_line(std::size_t line) const;
    sample sample_for_series(std::size_t line) const;
    double correction(std::size_t channel, bool is_a, const sample& s) const;
    references scattering_references(const record_view& record, const sample& s) const;
    double scattering_term(const references& r, double a_so_far, double c_so_far) const;
    struct residual_context {
        std::vector<double> psi_a, psi_c;  // 1/m per degree C
        residual_channels channels;
    };
    residual_context make_residual_context() const;
    // Fits and applies the residual correction to values corrected so far;
    // returns the fitted difference (not-a-number makes them all not-a-number).
    double correct_residual(const residual_context& context, std::vector<double>& a, std::vector<double>& c) const;
};

}  // namespace brinmar
