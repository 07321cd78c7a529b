#include "converter.h"

#include "icon_job.h"
#include "info_json.h"
#include "inputs.h"
#include "options.h"
#include "output_names.h"
#include "pipeline.h"
#include "progress.h"

#include <algorithm>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

// Jobs between submission and printing, per worker: enough to keep every worker busy
// while a slow icon holds back the printing, small enough that memory stays flat.
constexpr std::size_t kJobsInFlightPerWorker = 4;

bool Wanted(Which which, Picture picture) {
    return which == Which::Both || (which == Which::Unselected) == (picture == Picture::Unselected);
}

// Decides the output files of one input, claiming their names in input order.
IconJob PlanJob(InputEntry input, const Options& options, OutputClaims& claims) {
    IconJob job;
    job.input = std::move(input);
    if (options.info || !job.input.error.empty()) return job;
    const std::string baseName = OutputBaseName(fs::path(job.input.path).filename().string());
    for (Picture picture : {Picture::Unselected, Picture::Selected}) {
        if (!Wanted(options.which, picture)) continue;
        fs::path target = OutputPath(job.input.outputFolder, baseName, picture, options.format);
        if (!claims.Claim(target)) {
            job.planningNotes.push_back("not writing " + target.string() +
                                        ": an earlier input in this run writes it");
            continue;
        }
        job.outputs[std::size_t(picture)] = std::move(target);
    }
    return job;
}

struct Totals {
    std::uint64_t icons = 0;
    std::uint64_t troubled = 0;
    std::uint64_t written = 0;
    std::uint64_t kept = 0;
};

// "1 icon", "2 icons".
std::string Count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SummaryLine(const Totals& totals, bool info) {
    const std::uint64_t clean = totals.icons - totals.troubled;
    if (info) {
        return Count(totals.icons, "icon", "icons") + " inspected: " + std::to_string(clean) +
               " loaded without a message, " + std::to_string(totals.troubled) +
               " with messages or errors\n";
    }
    std::string line = Count(totals.icons, "icon", "icons") + ": " + std::to_string(clean) +
                       " converted, " + std::to_string(totals.troubled) + " failed; " +
                       Count(totals.written, "file", "files") + " written";
    if (totals.kept) line += ", " + std::to_string(totals.kept) + " kept";
    return line + "\n";
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool errIsTerminal, const ConverterHooks& hooks) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments, out, err);
    if (!parsed.options) return parsed.exitStatus;
    const Options& options = *parsed.options;

    const bool showProgress = errIsTerminal && !options.quiet;
    ProgressLine progress(err, showProgress,
                          showProgress ? CountInputs(options.inputs, options.recursive) : 0);
    Totals totals;
    ConvertSettings settings;
    settings.format = options.format;
    settings.noClobber = options.noClobber;
    settings.alpha = options.alpha;
    settings.exact = options.exact;
    settings.fileOptions.syncToDisk = options.sync == SyncMode::Each;
    // Taken once: reading the umask costs more than writing a small picture.
    settings.fileOptions.newFileMode = files::UsualNewFileMode();

    WrittenFileSystems fileSystems;

    auto work = [&](IconJob& job) {
        // A worker must not throw: whatever escapes one icon (memory, most likely) is that
        // icon's failure, and the run goes on.
        try {
            if (options.info) return DescribeIcon(job);
            JobReport report = ConvertIcon(job, settings);
            if (report.written) report.writtenFolder = job.input.outputFolder;
            return report;
        } catch (const std::exception& error) {
            JobReport report;
            report.clean = false;
            if (options.info) {
                IconDescription description;
                description.path = job.input.path;
                description.error = error.what();
                report.out = DescriptionJsonLine(description);
            } else {
                report.err = MessageLine(job.input.path, error.what());
            }
            return report;
        }
    };
    auto deliver = [&](JobReport& report) {
        if (!report.out.empty() || !report.err.empty()) progress.Clear();
        out << report.out;
        err << report.err;
        ++totals.icons;
        totals.troubled += report.clean ? 0 : 1;
        totals.written += report.written;
        totals.kept += report.kept;
        if (report.written && options.sync == SyncMode::End)
            fileSystems.Note(report.writtenFolder);
        progress.Show(totals.icons);
    };

    {
        OrderedPipeline<IconJob, JobReport> pipeline(
            options.jobs, std::size_t(options.jobs) * kJobsInFlightPerWorker, work, deliver);
        std::optional<fs::path> outputRoot;
        if (options.outputFolder) outputRoot = fs::path(*options.outputFolder);
        InputWalker walker(options.inputs, options.recursive, outputRoot);
        OutputClaims claims;
        while (auto input = walker.Next())
            pipeline.Submit(PlanJob(std::move(*input), options, claims));
        pipeline.Finish();
    }
    progress.Show(totals.icons, true);
    progress.Clear();
    // Before the summary, so that it only speaks of files that are on disk.
    bool flushFailed = false;
    for (const auto& failure : fileSystems.FlushAll(hooks.flushFileSystem)) {
        err << "bitloom-convert: " << failure << "\n";
        flushFailed = true;
    }
    out << std::flush;
    if (!options.quiet) err << SummaryLine(totals, options.info);
    err << std::flush;
    return totals.troubled == 0 && !flushFailed ? kExitClean : kExitTrouble;
}

}  // namespace bitloom::cli
