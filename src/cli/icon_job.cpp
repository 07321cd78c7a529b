#include "icon_job.h"

#include "terminal_text.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_info.h>
#include <bitloom/icon_report.h>
#include <bitloom/limits.h>
#include <bitloom/scale.h>

#include <algorithm>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

// The pictures of one icon after a load, with what the load said.
struct LoadedIcon {
    Bitmap unselected;
    Bitmap selected;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
    std::vector<LoadMessage> messages;
    RenderResult result;
};

// Loads through the same sequence the window runs; the source is already open so that a
// failed open can be reported with its cause, which the loading sequence does not keep.
void Load(std::unique_ptr<IconSource> source, const RenderOptions& options, LoadedIcon& icon) {
    try {
        icon.result = RenderIcon(std::move(source), options, icon.unselected, icon.selected);
        icon.messages = std::move(icon.result.messages);
    } catch (const std::exception& error) {
        // The reader reports its own failures; this is only for what it does not catch.
        icon.messages.push_back({LoadMessageKind::Stopped, error.what()});
    }
    icon.unselectedSource = icon.result.unselectedSource;
    icon.selectedSource = icon.result.selectedSource;
}

// A picture to write, and how many times the writer enlarges it: a writer can enlarge as it
// writes, with no enlarged picture made.
struct SizedPicture {
    const Bitmap& bitmap;
    int factor;
};

// The picture at the size asked for: `bitmap` itself, enlarged or not, or for a reduction
// `reduced` made from it. Fails as the scaling does for an enlargement too large to make.
Result<SizedPicture> Resized(const Bitmap& bitmap, const ConvertSettings& settings,
                             Bitmap& reduced) {
    if (bitmap.Empty()) return SizedPicture{bitmap, 1};
    int factor = settings.scale;
    if (settings.fit > 0) {
        factor = FitIntoBox(bitmap.Width(), bitmap.Height(), settings.fit).factor;
        if (factor == 0) {
            if (Result<void> fitted = ScaleToFit(bitmap, settings.fit, reduced); !fitted)
                return fitted.error();
            return SizedPicture{reduced, 1};
        }
    }
    if (Result<void> allowed = CheckEnlargement(bitmap, factor); !allowed) return allowed.error();
    return SizedPicture{bitmap, factor};
}

// Memory of one scaled picture, at most; nothing without scaling.
std::uint64_t ScaledBytesClaimed(const ConvertSettings& settings, std::uint64_t pictureBytes) {
    if (settings.fit > 0) {
        return std::min<std::uint64_t>(
            std::uint64_t(settings.fit) * std::uint64_t(settings.fit) * 4, Bitmap::kMaxPixelBytes);
    }
    if (settings.scale > 1) {
        return std::min<std::uint64_t>(
            pictureBytes * std::uint64_t(settings.scale) * std::uint64_t(settings.scale),
            Bitmap::kMaxPixelBytes);
    }
    return 0;
}

// Reads what is left of an open file into its bytes when that is no more than limit.
void ReadWhole(IconFile& file, std::uint64_t limit) {
    auto bytes = ReadRest(*file.source, limit);
    if (!bytes) return;
    file.bytes = std::move(*bytes);
    file.whole = true;
    file.source.reset();
}

// The job's file read whole, unless it cannot be opened or is larger than an icon file can
// sensibly be; then it is left open for the load, which reads it as it goes.
IconFile& ReadForJob(IconJob& job) {
    IconFile& file = job.file;
    if (file.whole || file.openError) return file;
    if (!file.source) {
        file = ReadIconFile(job.input.path, kMaxIconFileBytes);
    } else {
        ReadWhole(file, kMaxIconFileBytes);
    }
    return file;
}

// Looks at the whole file, when it could be read whole.
IconInfo Inspect(const IconFile& file) {
    if (!file.whole) {
        return NotInspected(file.source->Remaining().value_or(0));
    }
    return InspectIcon(file.bytes);
}

// What the load reads: the bytes in memory, or the open file.
std::unique_ptr<IconSource> SourceFor(IconFile& file) {
    return file.whole ? MemoryIconSource(file.bytes) : std::move(file.source);
}

// Bytes of one picture as its planar header claims it, within what any picture may take.
// Pictures from the other sources are far smaller and covered by the floor.
std::uint64_t PictureBytesClaimed(const std::optional<PlanarImageInfo>& image) {
    // A PNG icon picture at its largest: larger than any NewIcon or colour icon picture.
    constexpr std::uint64_t kOtherSourcesBytes =
        std::uint64_t{kMaxPngIconSide} * kMaxPngIconSide * 4;
    if (!image) return kOtherSourcesBytes;
    const std::uint64_t bytes = std::uint64_t(image->width) * image->height * 4;
    return std::max(kOtherSourcesBytes, std::min<std::uint64_t>(bytes, Bitmap::kMaxPixelBytes));
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Writes one picture unless there is nothing to write or -n keeps an existing file.
void WritePicture(const std::string& inputPath, const SizedPicture& picture, const fs::path& target,
                  const ConvertSettings& settings, Encoder& encoder, JobReport& report) {
    // A picture the load did not decode stays empty and is not written, as the window
    // offers nothing to save for it.
    if (target.empty() || picture.bitmap.Empty()) return;
    if (settings.noClobber && Exists(target)) {
        ++report.kept;
        return;
    }
    Result<void> written;
    try {
        written = encoder.EncodeEnlargedToFile(target, picture.bitmap, picture.factor,
                                               settings.fileOptions);
    } catch (const std::exception& error) {
        // Memory running out: said like a failed write, and the icon's other picture is still
        // tried.
        written = Error{ErrorCode::OutOfMemory, error.what()};
    }
    if (written) {
        ++report.written;
    } else {
        report.err += MessageLine(inputPath, written.error().message);
        report.clean = false;
    }
}

// An icon that loaded cleanly but has none of the pictures asked for is not converted: it is
// skipped, with a note naming what it lacks.
void NoteNothingToWrite(const IconJob& job, const LoadedIcon& icon, const ConvertSettings& settings,
                        JobReport& report) {
    if (!report.clean || report.written > 0 || report.kept > 0) return;
    std::vector<Picture> missing;
    for (Picture picture : {Picture::Unselected, Picture::Selected}) {
        const Bitmap& bitmap = picture == Picture::Unselected ? icon.unselected : icon.selected;
        if (!job.outputs[std::size_t(picture)].empty() && bitmap.Empty())
            missing.push_back(picture);
    }
    if (missing.empty()) return;
    report.skipped = true;
    if (settings.quiet) return;
    const std::string what = missing.size() == 2
                                 ? std::string("pictures")
                                 : std::string(PictureName(missing[0])) + " picture";
    report.err += MessageLine(job.input.path, "no " + what + "; nothing written");
}

void AddPlanningNotes(const IconJob& job, JobReport& report) {
    for (const auto& note : job.planningNotes) {
        report.err += MessageLine(job.input.path, note);
        report.clean = false;
    }
}

// The writer of the run. Only PNG files differ from what the window's Save writes: compact
// unless --exact, and with --alpha the pictures that have alpha keep it.
Result<std::unique_ptr<Encoder>> MakeWriter(const ConvertSettings& settings) {
    if (settings.format != ImageFormat::Png) return MakeEncoder(settings.format);
    return std::unique_ptr<Encoder>(std::make_unique<PngEncoder>(
        PngOptions{settings.alpha ? PngAlpha::Keep : PngAlpha::Drop,
                   settings.exact ? PngLayout::AsSaved : PngLayout::Compact}));
}

// Writes one of the icon's pictures, at the size asked for. A scaled picture larger than a
// picture may be is said, and false ends the icon's writing: the pictures not yet written
// are lost.
bool WriteResized(const IconJob& job, Picture which, const Bitmap& bitmap,
                  const ConvertSettings& settings, Encoder& encoder, JobReport& report) {
    Bitmap reduced;
    const Result<SizedPicture> sized = Resized(bitmap, settings, reduced);
    if (!sized) {
        report.err += MessageLine(job.input.path, sized.error().message);
        report.clean = false;
        return false;
    }
    WritePicture(job.input.path, *sized, job.outputs[size_t(which)], settings, encoder, report);
    return true;
}

}  // namespace

std::string MessageLine(const std::string& path, const std::string& text) {
    // The reader breaks some of its texts into lines for a message box; here they read as
    // one line. Whatever else came from the file or its name is escaped.
    std::string flat = text;
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    return EscapeForTerminal(path) + ": " + EscapeForTerminal(flat) + "\n";
}

std::string OpenFailureText(const Error& error) {
    return "Cannot open file: " + error.message;
}

IconFile ReadIconFile(const std::string& path, std::uint64_t limit) {
    IconFile file;
    // The reader's own open says what the file is and why it cannot be read; a small regular
    // file is then read whole in one go.
    Result<std::unique_ptr<IconSource>> opened = OpenIconFile(files::PathFromText(path));
    if (!opened) {
        file.openError = opened.error();
        return file;
    }
    file.source = std::move(opened).value();
    ReadWhole(file, limit);
    return file;
}

std::uint64_t JobMemoryClaimed(const IconInfo& info, bool converting) {
    // A file too large to be looked at may claim the largest pictures there are.
    const bool looked = info.fileSize <= kMaxIconFileBytes;
    const std::uint64_t unselected =
        looked ? PictureBytesClaimed(info.unselectedImage) : Bitmap::kMaxPixelBytes;
    const std::uint64_t selected =
        looked ? PictureBytesClaimed(info.selectedImage) : Bitmap::kMaxPixelBytes;
    // Both pictures stay decoded for the whole job, and decoding one takes working copies
    // (measured at -j 32: up to half again); a writer holds the encoded file of one picture,
    // and may convert its pixels first, while writing it.
    const std::uint64_t pictures = unselected + selected;
    const std::uint64_t largest = std::max(unselected, selected);
    return pictures + (converting ? 2 * largest : largest);
}

JobReport ConvertIcon(IconJob& job, const ConvertSettings& settings, MemoryBudget& budget) {
    JobReport report;
    if (!job.input.error.empty()) {
        report.err = MessageLine(job.input.path, job.input.error);
        report.clean = false;
        return report;
    }
    IconFile& file = ReadForJob(job);
    if (file.openError) {
        report.err = MessageLine(job.input.path, OpenFailureText(*file.openError));
        report.clean = false;
        return report;
    }
    const IconInfo looked = Inspect(file);
    std::uint64_t largest = std::max(PictureBytesClaimed(looked.unselectedImage),
                                     PictureBytesClaimed(looked.selectedImage));
    if (looked.colourIcon && looked.colourIcon->face) {
        const auto& face = *looked.colourIcon->face;
        largest = std::max<std::uint64_t>(largest, std::uint64_t(face.width) * face.height * 4);
    }
    if (looked.pngIcon) {
        for (const auto& image : looked.pngIcon->images)
            largest = std::max<std::uint64_t>(
                largest, std::uint64_t(image.width) * std::uint64_t(image.height) * 4);
    }
    const MemoryBudget::Share share(
        budget,
        JobMemoryClaimed(looked, true) + ScaledBytesClaimed(settings, largest) + file.bytes.size());
    LoadedIcon icon;
    Load(SourceFor(file), settings.render, icon);
    for (const auto& message : icon.messages)
        report.err += MessageLine(job.input.path, message.text);
    report.clean = icon.messages.empty();
    AddPlanningNotes(job, report);
    // An icon without the layer asked for is no fault of the icon: a note, not trouble.
    if (!icon.result.layerPresent) {
        report.skipped = report.clean;
        if (!settings.quiet) {
            report.err += MessageLine(job.input.path, std::string("no ") +
                                                          IconLayerName(settings.render.layer) +
                                                          " pictures; nothing written");
        }
        return report;
    }
    // The pictures as they stand after the load, also after a message, as the window
    // would let a user save them.
    const Result<std::unique_ptr<Encoder>> encoder = MakeWriter(settings);
    if (!encoder) {
        report.err += MessageLine(job.input.path, encoder.error().message);
        report.clean = false;
        return report;
    }
    try {
        if (WriteResized(job, Picture::Unselected, icon.unselected, settings, **encoder, report))
            WriteResized(job, Picture::Selected, icon.selected, settings, **encoder, report);
    } catch (const std::exception& error) {
        // Memory running out while scaling: said like any failure of the icon's pictures.
        report.err += MessageLine(job.input.path, error.what());
        report.clean = false;
    }
    NoteNothingToWrite(job, icon, settings, report);
    return report;
}

JobReport DescribeIcon(IconJob& job, MemoryBudget& budget, const RenderOptions& render) {
    JobReport report;
    IconDescription description;
    description.path = job.input.path;
    if (!job.input.error.empty()) {
        description.error = job.input.error;
    } else if (IconFile& file = ReadForJob(job); file.openError) {
        description.error = OpenFailureText(*file.openError);
    } else {
        // What the load reads past or does not keep, looked at first so the load can wait
        // for the memory its pictures claim.
        description.structure = Inspect(file);
        const MemoryBudget::Share share(
            budget, JobMemoryClaimed(*description.structure, false) + file.bytes.size());
        LoadedIcon icon;
        Load(SourceFor(file), render, icon);
        icon.result.messages = std::move(icon.messages);
        DescribeLoad(description, std::move(icon.result), icon.unselected, icon.selected);
    }
    report.clean = description.error.empty() && description.messages.empty();
    report.out = DescriptionJsonLine(description);
    return report;
}

}  // namespace bitloom::cli
