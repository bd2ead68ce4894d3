#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/acquisition_data_path.h"
#include "app/continue_saving_question.h"
#include "app/factory_calibration_query.h"
#include "app/main_window.h"
#include "ui/modal_form.h"
#include "app/schedule.h"
#include "instrument/acr_helper.h"
#include "instrument/parent_reader.h"
#include "ui/clock.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/text_sink.h"

namespace brinmar {

// What the acquisition reaches beyond the main window's own toolkit, whose
// message boxes, shared save dialog, clock and caption it uses. Everything is
// owned by the caller and outlives the session.
struct acquisition_toolkit {
    // Labels of the acquisition tab that the session writes; the reader
    // writes L_Progress as well, through its status sink. While a port is
    // away and being retried, L_Progress says since when, marked as needing
    // action (set_text_needing_action); the mark goes when the port opens
    // again, at Stop and at Start.
    ui::text_sink& L_FacCalTemp;
    ui::text_sink& L_SizeOfFile;
    ui::text_sink& L_Progress;
    // Makes the link each new reader opens at start.
    serial_link_factory make_link;
    // Shows `form` modally and returns once it has a result (its
    // ModalResult() is no longer mr_none). begin_showing() has been called.
    std::function<void(modal_form& form)> show_modal;
    // The status sink of each new reader (L_TimeStamp, L_Serial, ...); empty:
    // the texts are dropped.
    std::function<std::unique_ptr<ACR_Helper>()> make_status = {};
    // Asked at the start of every tick; null: no schedule exists.
    TF_Schedule* schedule = nullptr;
    // Where each acquisition spools the bytes it receives (see raw_spool.h);
    // empty: they are kept in memory only.
    std::string raw_spool_folder = {};
    // Labels of the acquisition tab for what unattended logging lived
    // through; null: the texts are dropped. L_Disconnections counts the
    // ports that went away and the seconds without data; L_NotSaving says,
    // marked as needing action, why continuous saving stopped or never
    // began, and is empty while it works.
    ui::text_sink* L_Disconnections = nullptr;
    ui::text_sink* L_NotSaving = nullptr;
    // True: the port is read, and what it brings decoded and saved, on a
    // thread of its own (see acquisition_data_path), as the program does.
    // False: each tick reads the port, so that a test steps the acquisition
    // tick by tick.
    bool data_path_thread = false;
};

// Controls of the two tabs that the acquisition enables and fills and that
// the main window does not model. The toolkit draws them.
struct acquisition_controls {
    bool Timer1_Enabled = false;     // the 100 ms acquisition timer
    bool B_Device_Enabled = true;    // "Select Device File"
    bool port_enabled = true;        // the port box and its up-down
    bool post_processing_tab_enabled = true;
};

// The acquisition run of the main window: Start, the 100 ms tick, Stop and
// the commands that save data from the device. It works on the window's
// public state (data, reader, frames, settings, RealTime, commands) and
// replaces data and reader on Start; it is what changes the window's
// acquisition state. It owns no timer: the toolkit calls Timer1Timer every 100 ms while
// controls.Timer1_Enabled is true.
//
// Failures: Start shows those of its guarded blocks in message boxes; a
// failure of poll or of the reader's stop is ignored; everything else (a
// writer that cannot open its file, a scheduled save that fails) propagates
// to the caller's command wrapper.
class acquisition_session {
public:
    // Time-outs, in whole seconds; a question comes once the elapsed time
    // exceeds them.
    static constexpr std::time_t no_byte_timeout_s = 20;
    static constexpr std::time_t no_header_timeout_s = 30;
    static constexpr std::time_t silence_timeout_s = 10;
    // How often a port that went away, and a continuous file that could not
    // be written, are tried again.
    static constexpr std::time_t reconnect_interval_s = 3;
    static constexpr std::time_t save_retry_interval_s = 5;

    // `main` must have been activated (settings, data and reader exist).
    // The session takes the rest of what it shows from main.toolkit().
    acquisition_session(TF_Main& main, acquisition_toolkit toolkit);
    acquisition_session(const acquisition_session&) = delete;
    acquisition_session& operator=(const acquisition_session&) = delete;

    // Start Acquisition (A_Start). Does nothing unless the acquisition tab is
    // selected. Replaces the data set and the reader (hyp_reader unless the
    // device file's first line names the nine-channel model), loads the
    // device file, asks for a factory temperature the file lacks, opens the
    // link and switches the timer on with acq_state acq_waiting. A failure
    // while loading is shown with the default title, one at the link under
    // "Comm Error"; Start then ends with the timer off and the commands as
    // they were, the frames showing the new (empty) data set. The data set
    // takes the device file's wavelengths, header lines, serial number and
    // factory temperature (and, nine-channel, its column layout). The new
    // reader's serial, time-stamp and temperature labels start empty, as
    // does L_Progress once the link is open: nothing of the run before
    // stays in sight.
    void B_StartClick();
    // Stop Acquisition (A_Stop); also run by the tick. Closes the link
    // (failures ignored), restores the commands, completes a continuous-save
    // file and takes the frames out of live mode. Asks nothing.
    void B_StopClick();
    // One tick of the 100 ms timer.
    //
    // A port that the link reports gone is said at once. Without "Reconnect
    // automatically": what was decoded is appended and the continuous file
    // closed, the disconnection box is shown and the next tick stops. With
    // it: the same file handling, then acq_port_gone (see there).
    //
    // A continuous-save write that fails, or a file that has vanished from
    // its folder, is reported once in a box while the ticks go on running;
    // L_NotSaving shows "Not saving: <reason>" and every
    // save_retry_interval_s the file is taken up again where its last whole
    // record ends (or written anew when it is gone). The records stay in
    // memory meanwhile, so the save commands still save them all.
    //
    // A scheduled save that is due runs first; the continuous file gets
    // every record it lacks before the save lets go of them.
    void Timer1Timer();
    // The program ends (Exit or the close box of the window holding this
    // session): the timer stops, so that no tick touches the closed port,
    // and the window closes the port and completes a continuous-save file.
    // No question, no Stop, no settings save.
    void end_running_acquisition();
    // The program ends because it was told to (a signal) and nobody is there
    // to answer: as end_running_acquisition, and when records of the running
    // acquisition exist in memory only (it saves no continuous file, or
    // saving to it had stopped), its raw spool stays on the disk for the next
    // start to offer, as after a crash.
    void end_unattended();

    // What to ask before the program ends during an acquisition; empty when
    // none runs.
    std::string exit_question() const;

    // At start-up: every raw spool an interrupted acquisition (a crash, a
    // kill, a power cut) left in raw_spool_folder is offered, one box each.
    // Yes recovers it: the capture is decoded with the device file of the
    // device-file box and saved as an instrument-style text file where the
    // save dialog says, and only then may the spool be deleted, after a
    // question of its own. No deletes it; Cancel keeps it for the next
    // start. A capture that does not decode is reported and kept. Nothing
    // is deleted without a yes.
    void offer_interrupted_captures();

    // "Save Raw Binary From Device": the bytes received, exactly.
    void A_SaveBinaryClick();
    // "Save Raw Data From Device": an instrument-style text file, or (during
    // an acquisition, on request) the start of continuous saving.
    void A_SaveFromDeviceExecute();
    // "Save With Corrected Data From Device": a processed file with the
    // preview corrections of the acquisition tab.
    void A_SaveWCorrectionsExecute();
    // "Save Raw Data" (hidden button): the reader's records, uncorrected.
    void B_SaveRawClick();

    // Enter in the reference-wavelength box of the acquisition tab. Throws
    // brinmar::failure naming the box when it holds no whole number.
    void E_ScatWLEnter();
    // An arrow of its up-down: the a reference channel one step up or down
    // (held within the channels), shown in the box.
    void UD_ScatWLClick(bool up);

    // "hyp_477_20100318140509.dat": model tag, the device file's serial and
    // the local time now.
    std::string device_save_name() const;

    // L_SizeOfFile's text for a file of `bytes`: bytes below 1024, whole KB
    // (truncated) below 1048576, else MB with one decimal.
    static std::string file_size_text(std::uintmax_t bytes);

    acquisition_controls controls;
    TF_FacCalQuery fac_cal_query;
    TF_ContSaving cont_saving;
    // The size of the reader's rx_bytes when progress was last seen. Not
    // reset by Start: a new acquisition compares with the previous one's.
    std::size_t last_byte_count = 0;

private:
    // The tick's work, with the data lock held.
    void tick(std::time_t now);
    // A message box shown with the data lock let go, so that the data path
    // goes on while it waits for an answer.
    ui::answer ask(const std::string& text, const std::string& title, ui::buttons buttons);
    std::optional<std::string> choose_file(const std::string& purpose = {});
    void show_form(modal_form& form);
    // The continuous file gets what it lacks; called on the data path's
    // thread (with the data lock) after each hand-over.
    void save_from_data_path();
    // The link's work done where the link lives.
    void on_link(const std::function<void()>& task);
    // Ends the data path after everything that has arrived was taken in,
    // and closes the port.
    void end_data_path();
    // The checks a meter's records must pass (serial number, channel count)
    // failed: its records since the checks began go, and the acquisition
    // stops.
    void refuse_meter(const std::string& text, const std::string& title);
    // Stop while continuous saving has failed: one last write, and the
    // records it could not save offered elsewhere.
    void last_save_at_stop();
    std::string not_saving_continuously_text() const;
    // Where the records of a stopped acquisition are, for its messages.
    std::string where_the_data_is() const;
    void running_tick(std::time_t now);
    bool link_gone() const;
    void port_went_away(std::time_t now);
    void port_gone_tick(std::time_t now);
    void resumed(std::time_t now);
    void show_disconnections(std::time_t now);
    // Appends the new records to the continuous file, or tries the file
    // again when saving has failed; never throws.
    void save_continuously(std::time_t now);
    void saving_failed(std::time_t now, const std::string& reason);
    // The records the open continuous file lacks, appended; nothing while
    // there is none or saving has already stopped. The failure's text, or
    // empty. A scheduled save lets go of the records it writes, so it calls
    // this first, as do a port going away and Stop before the file closes.
    std::string append_unsaved();
    // Copies the reader's records into the data set with every correction
    // off, as the device file's calibration left them, and unticks the
    // preview boxes, which would otherwise claim corrections no longer shown.
    void take_uncorrected_records();
    // Appends the records the reader decoded since the data set last
    // mirrored it.
    void mirror_reader_records();
    // Writes `path` through save_file, never over a file the acquisition
    // itself writes or reads (the continuous file, the raw spool, the device
    // file) nor over `also`.
    void save_acquired(HYP_Data& data, const std::string& path, const std::function<void(const std::string&)>& writer,
                       const std::string& also = {});
    // Points the new reader's received bytes at a spool file of their own.
    void spool_received_bytes();
    std::time_t elapsed_since_last_data(std::time_t now) const;

    TF_Main& main_;
    const main_window_toolkit& window_;
    acquisition_toolkit ui_;
    std::unique_ptr<acquisition_data_path> path_;
    // The reader's labels while it decodes on the data path's thread.
    class status_relay* relay_ = nullptr;
    // What the data path's own continuous-file write last failed with, for
    // the tick to say; empty while it writes.
    std::string path_save_failure_;
    // Records the data set held when the meter's checks began (Start, or a
    // port taken up again): a refused meter's records are those after it.
    std::size_t checked_records_ = 0;
    // Stop is ending the acquisition of a meter that failed the checks.
    bool refusing_ = false;
    // The port of this acquisition as the system names it, for messages.
    std::string port_text_;

    // The main window's, changed here only.
    acquisition_state& acq_;
};

}  // namespace brinmar
