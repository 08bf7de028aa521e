/*
 * Collects the outcomes that worker threads hand in and prints them strictly in input order. Done
 * stores each outcome in its slot, then prints the unbroken run of finished slots from
 * nextToPrint, so a result waits until every earlier input is in. One mutex guards the counters,
 * the outcomes and the writes to both streams. On a terminal, one progress line on standard error
 * is redrawn with a carriage return and wiped before each ordinary line, so the two never mix;
 * Finish wipes it a last time and prints the summary.
 */
#include "tools/orvane/ConvertReport.h"

#include <cstdio>

#include "tools/orvane/Report.h"

#ifdef _WIN32
#include <io.h>
#define ORVANE_ISATTY _isatty
#define ORVANE_FILENO _fileno
#else
#include <unistd.h>
#define ORVANE_ISATTY isatty
#define ORVANE_FILENO fileno
#endif

namespace {

// Redraws closer together than this are skipped unless forced.
constexpr double kRedrawSeconds = 0.1;

std::string Megabytes(std::uintmax_t bytes) {
    char text[32];
    // The sizes are decimal megabytes: 1500000 bytes gives "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string Duration(double seconds) {
    // Rounds to the nearest second: 3725.4 gives "1:02:05", and 59.6 gives "1:00".
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

ConvertReport::ConvertReport(std::vector<std::string> names, std::uintmax_t totalBytes, bool verbose)
    : names(std::move(names)),
      outcomes(this->names.size()),
      totalBytes(totalBytes),
      terminal(ORVANE_ISATTY(ORVANE_FILENO(stderr)) != 0),
      verbose(verbose) {}

double ConvertReport::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ConvertReport::Done(std::size_t index, Outcome outcome) {
    const std::lock_guard<std::mutex> lock(mutex);
    // readBytes grows as outcomes arrive in any order, so the bytes shown can run ahead of the
    // printed count.
    readBytes += outcome.readBytes;
    outcomes[index] = std::move(outcome);
    bool printed = false;
    // The loop stops at the first Pending slot. With outcomes 0 and 2 in and 1 pending, only 0
    // prints; when 1 arrives, 1 and 2 print together.
    for (; nextToPrint < outcomes.size() && outcomes[nextToPrint].kind != Outcome::Kind::Pending; ++nextToPrint) {
        Print(outcomes[nextToPrint], names[nextToPrint]);
        printed = true;
    }
    // The redraw is forced when the last input has printed, so the final count shows despite the
    // throttle.
    DrawProgress(printed && nextToPrint == outcomes.size());
}

void ConvertReport::Print(const Outcome& outcome, const std::string& name) {
    switch (outcome.kind) {
    case Outcome::Kind::Written: {
        ++written;
        writtenBytes += outcome.writtenBytes;
        // The progress line is wiped first, so this line does not land on its tail when both
        // streams share a terminal.
        if (terminal) ClearProgress();
        const std::string line = outcome.output + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        break;
    }
    case Outcome::Kind::Failed:
        ++failed;
        if (terminal) ClearProgress();
        // Standard output is flushed before the failure goes to standard error, so earlier written
        // lines appear before it.
        std::fflush(stdout);
        ReportFailure(name, outcome.reason);
        break;
    case Outcome::Kind::Skipped:
    case Outcome::Kind::Pending:
        ++skipped;
        break;
    }
}

void ConvertReport::DrawProgress(bool force) {
    if (!terminal) return;
    const double seconds = Seconds();
    // A lastDrawn of -1 means nothing has been drawn since the last wipe, so the next draw happens
    // at once.
    if (!force && lastDrawn >= 0 && seconds - lastDrawn < kRedrawSeconds) return;
    lastDrawn = seconds;
    std::string line = "[" + std::to_string(nextToPrint) + "/" + std::to_string(outcomes.size()) + "] " +
                       Megabytes(readBytes) + " of " + Megabytes(totalBytes);
    // The rate and time left appear only after 0.2 s and once some bytes have been read, which
    // avoids a wild first estimate and a division by zero.
    if (seconds > 0.2 && readBytes > 0) {
        const double rate = static_cast<double>(readBytes) / seconds;
        char text[32];
        std::snprintf(text, sizeof text, ", %.1f MB/s", rate / 1e6);
        line += text;
        if (readBytes < totalBytes) line += ", " + Duration(static_cast<double>(totalBytes - readBytes) / rate) + " left";
    }
    std::string shown = "\r" + line;
    // Spaces cover whatever a longer previous line left on the screen.
    if (line.size() < shownLength) shown += std::string(shownLength - line.size(), ' ');
    shownLength = line.size();
    std::fputs(shown.c_str(), stderr);
    std::fflush(stderr);
}

void ConvertReport::ClearProgress() {
    if (shownLength == 0) return;
    const std::string blank = "\r" + std::string(shownLength, ' ') + "\r";
    std::fputs(blank.c_str(), stderr);
    std::fflush(stderr);
    shownLength = 0;
    lastDrawn = -1;
}

int ConvertReport::Finish() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (terminal) ClearProgress();
    if (terminal || verbose) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f s", Seconds());
        const std::string line = "orvane: converted " + std::to_string(written) + ", skipped " + std::to_string(skipped) +
                                 ", failed " + std::to_string(failed) + "; read " + Megabytes(readBytes) + ", wrote " +
                                 Megabytes(writtenBytes) + " in " + seconds + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return failed == 0 ? 0 : 1;
}
