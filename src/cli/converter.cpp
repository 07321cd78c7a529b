#include "converter.h"

#include "icon_job.h"
#include "input_identities.h"
#include "inputs.h"
#include "memory_budget.h"
#include "options.h"
#include "output_buffer.h"
#include "output_names.h"
#include "pipeline.h"
#include "progress.h"
#include "stop_signals.h"
#include "terminal_text.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_report.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

// Jobs between submission and printing, per worker: enough to keep every worker busy
// while a slow icon holds back the printing, small enough that memory stays flat.
constexpr std::size_t kJobsInFlightPerWorker = 8;

// Icon files up to this size are read by the submitting thread, ahead of the workers, so
// the workers find their input in memory. Nearly every icon is a few KiB; the jobs in flight
// hold at most kMaxJobs * kJobsInFlightPerWorker of these (8 MiB) outside the memory budget.
constexpr std::uint64_t kReadAheadBytes = std::uint64_t{16} << 10;

// With --sync end, the files written so far start on their way to the disk each time this
// many more are written, so that little is left for the flush at the end.
constexpr std::uint64_t kFilesBetweenWriteBacks = 256;

bool Wanted(Which which, Picture picture) {
    return which == Which::Both || (which == Which::Unselected) == (picture == Picture::Unselected);
}

// Decides the output files of one input, claiming them in input order. The output folder is
// made here so the claim can go by the folder's identity. An output folder that cannot be
// made or written into would fail every picture the same way: the error says why, and the
// run goes no further.
Result<IconJob> PlanJob(InputEntry input, const Options& options, OutputFolders& folders,
                        OutputClaims& claims, const InputIdentities& inputFiles) {
    IconJob job;
    job.input = std::move(input);
    if (!job.input.error.empty()) return job;
    if (options.info) {
        job.file = ReadIconFile(job.input.path, kReadAheadBytes);
        return job;
    }
    // With -n, every picture may be there already, and a folder that takes no new file is
    // no fault.
    const Result<FolderIdentity> folder =
        folders.Prepare(job.input.outputFolder, !options.noClobber);
    if (!folder) return folder.error();
    job.file = ReadIconFile(job.input.path, kReadAheadBytes);
    const std::string baseName =
        OutputBaseName(files::TextFromPath(files::PathFromText(job.input.path).filename()));
    // Every output name of an input follows from its base name, so claiming the base name
    // claims them all.
    const bool claimed = claims.Claim(*folder, baseName);
    for (Picture picture : {Picture::Unselected, Picture::Selected}) {
        if (!Wanted(options.which, picture)) continue;
        fs::path target = OutputPath(job.input.outputFolder, baseName, picture, options.format);
        if (!claimed) {
            job.planningNotes.push_back("not writing " + files::TextFromPath(target) +
                                        ": an earlier input in this run writes it");
            continue;
        }
        if (inputFiles.Holds(target)) {
            job.planningNotes.push_back("not writing " + files::TextFromPath(target) +
                                        ": it is an input of this run");
            continue;
        }
        job.outputs[std::size_t(picture)] = std::move(target);
    }
    return job;
}

struct Totals {
    std::uint64_t icons = 0;  // reported; icons dropped by a stop are not counted
    std::uint64_t troubled = 0;
    std::uint64_t skipped = 0;  // loaded cleanly, but with nothing of what was asked to write
    std::uint64_t written = 0;
    std::uint64_t kept = 0;
};

std::string SummaryLine(const Totals& totals, bool info, int stopSignal) {
    const std::uint64_t clean = totals.icons - totals.troubled;
    std::string line;
    if (info) {
        line = CountOf(totals.icons, "icon", "icons") + " inspected: " + std::to_string(clean) +
               " loaded without a message, " + std::to_string(totals.troubled) +
               " with messages or errors";
    } else {
        line = CountOf(totals.icons, "icon", "icons") + ": " +
               std::to_string(clean - totals.skipped) + " converted, ";
        if (totals.skipped) line += std::to_string(totals.skipped) + " with nothing to write, ";
        line += std::to_string(totals.troubled) + " failed; " +
                CountOf(totals.written, "file", "files") + " written";
        if (totals.kept) line += ", " + std::to_string(totals.kept) + " kept";
    }
    if (stopSignal) line += std::string("; interrupted by ") + SignalName(stopSignal);
    return line + "\n";
}

// How each icon is converted, from the options.
ConvertSettings SettingsFor(const Options& options) {
    ConvertSettings settings;
    settings.format = options.format;
    settings.noClobber = options.noClobber;
    settings.alpha = options.alpha;
    settings.render = options.render;
    settings.scale = options.scale;
    settings.fit = options.fit;
    settings.quiet = options.quiet;
    settings.exact = options.exact;
    // Where a file system cannot be flushed as a whole, the flush at the end becomes one of
    // each file as it is written: a file reported written is on disk either way.
    settings.fileOptions.syncToDisk = options.sync == SyncMode::Each ||
                                      (options.sync == SyncMode::End && !FileSystemsCanBeFlushed());
    return settings;
}

bool ShowsProgress(const Options& options, bool errIsTerminal) {
    return errIsTerminal && !options.quiet;
}

// One run over the inputs: each input's job is planned on this thread in input order, run
// on the workers, and its report printed here in input order.
class ConverterRun {
public:
    ConverterRun(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal)
        : options_(options),
          err_(err),
          progress_(err, ShowsProgress(options, errIsTerminal),
                    ShowsProgress(options, errIsTerminal)
                        ? CountInputs(options.inputs, options.recursive)
                        : 0),
          settings_(SettingsFor(options)),
          checkedOut_(out, "bitloom-convert") {}

    // Every input, until the inputs end, a stop is asked for, standard output fails or an
    // output folder cannot be had.
    void ConvertAll();
    // What follows the icons: the folders left empty removed, the files flushed, the summary.
    // Returns the exit status.
    int Finish(const FileSystemFlush& flush);

private:
    // On a worker.
    JobReport Work(IconJob& job);
    // The failure of an icon whose work threw: what escaped it is its message.
    JobReport ReportOfEscaped(const IconJob& job, const std::exception& error) const;
    // On this thread.
    void Deliver(JobReport& report);
    void NoteWritten(const JobReport& report);

    const Options& options_;
    std::ostream& err_;
    ProgressLine progress_;
    Totals totals_;
    const ConvertSettings settings_;
    MemoryBudget budget_{kPictureMemoryBudget};
    CheckedOutput checkedOut_;
    WrittenFileSystems fileSystems_;
    std::uint64_t writtenSinceWriteBack_ = 0;
    OutputFolders folders_;
    std::optional<Error> folderFailure_;
};

void ConverterRun::ConvertAll() {
    OrderedPipeline<IconJob, JobReport> pipeline(
        options_.jobs, std::size_t(options_.jobs) * kJobsInFlightPerWorker,
        [this](IconJob& job) { return Work(job); }, [this](JobReport& report) { Deliver(report); });
    std::optional<fs::path> outputRoot;
    if (options_.outputFolder) outputRoot = files::PathFromText(*options_.outputFolder);
    InputWalker walker(options_.inputs, options_.recursive, outputRoot);
    OutputClaims claims;
    // Only the files named on the command line can be at an output's name: the folders'
    // walk takes only ".info" names, which no output has.
    InputIdentities inputFiles;
    if (!options_.info)
        for (const auto& input : options_.inputs) inputFiles.Add(input);
    while (!StopRequested() && !checkedOut_.Failed()) {
        auto input = walker.Next();
        if (!input) break;
        Result<IconJob> job = PlanJob(std::move(*input), options_, folders_, claims, inputFiles);
        if (!job) {
            folderFailure_ = job.error();
            break;
        }
        pipeline.Submit(std::move(job).value());
    }
    pipeline.Finish();
}

JobReport ConverterRun::Work(IconJob& job) {
    // Once a stop is asked for, the jobs not yet started are dropped unseen.
    if (StopRequested() || checkedOut_.Failed()) {
        JobReport dropped;
        dropped.dropped = true;
        return dropped;
    }
    // A worker must not throw: whatever escapes one icon (memory, most likely) is that
    // icon's failure, and the run goes on.
    try {
        if (options_.info) return DescribeIcon(job, budget_, options_.render);
        JobReport report = ConvertIcon(job, settings_, budget_);
        if (report.written) report.writtenFolder = job.input.outputFolder;
        return report;
    } catch (const std::exception& error) {
        return ReportOfEscaped(job, error);
    }
}

JobReport ConverterRun::ReportOfEscaped(const IconJob& job, const std::exception& error) const {
    JobReport report;
    report.clean = false;
    if (options_.info) {
        IconDescription description;
        description.path = job.input.path;
        description.error = error.what();
        report.out = DescriptionJsonLine(description);
    } else {
        report.err = MessageLine(job.input.path, error.what());
    }
    return report;
}

void ConverterRun::Deliver(JobReport& report) {
    if (report.dropped) return;
    if (!report.out.empty() || !report.err.empty()) progress_.Clear();
    // Most icons have nothing to say; an empty write to standard error still flushes it.
    if (!report.out.empty()) checkedOut_.Write(report.out);
    if (!report.err.empty()) err_ << report.err;
    ++totals_.icons;
    totals_.troubled += report.clean ? 0 : 1;
    totals_.skipped += report.clean && report.skipped ? 1 : 0;
    totals_.written += report.written;
    totals_.kept += report.kept;
    if (report.written) NoteWritten(report);
    progress_.Show(totals_.icons);
}

void ConverterRun::NoteWritten(const JobReport& report) {
    folders_.NoteWritten(report.writtenFolder);
    if (options_.sync != SyncMode::End) return;
    fileSystems_.Note(report.writtenFolder);
    writtenSinceWriteBack_ += report.written;
    if (writtenSinceWriteBack_ >= kFilesBetweenWriteBacks) {
        fileSystems_.StartWriteBack();
        writtenSinceWriteBack_ = 0;
    }
}

int ConverterRun::Finish(const FileSystemFlush& flush) {
    // Said once, after what the icons before it had to say; the run stops there.
    if (folderFailure_)
        err_ << MessageLine("bitloom-convert", folderFailure_->message + "; stopped");
    folders_.RemoveEmptyMadeFolders();
    progress_.Show(totals_.icons, true);
    progress_.Clear();
    // Before the summary, so that it only speaks of files that are on disk; also after a
    // stop, for the files written until then.
    const bool flushed = FlushAndReport(fileSystems_, flush, "bitloom-convert", err_);
    checkedOut_.Write("", true);
    if (checkedOut_.Failed()) err_ << checkedOut_.Message();
    const int stopSignal = StopRequested();
    if (!options_.quiet || stopSignal) err_ << SummaryLine(totals_, options_.info, stopSignal);
    err_ << std::flush;
    if (stopSignal) return ExitStatusForSignal(stopSignal);
    return totals_.troubled == 0 && !checkedOut_.Failed() && flushed && !folderFailure_
               ? kExitClean
               : kExitTrouble;
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool errIsTerminal, const ConverterHooks& hooks) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments, out, err);
    if (!parsed.options) return parsed.exitStatus;
    ConverterRun run(*parsed.options, out, err, errIsTerminal);
    run.ConvertAll();
    return run.Finish(hooks.flushFileSystem);
}

}  // namespace bitloom::cli
