// What `orvane convert` tells the user while pictures finish on several threads, in the order of
// the inputs whatever order they finish in, so that a run with -j N prints exactly what a run
// with -j 1 prints: one line on standard output for each file written, one on standard error for
// each failure. When standard error is a terminal, one progress line is kept up to date there
// (pictures done of all, MB read, rate, time left) and a summary line ends the run; -v asks for
// the summary elsewhere too.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct Outcome {
    enum class Kind { Pending, Written, Skipped, Failed };
    Kind kind = Kind::Pending;
    std::string output;              // Written: the file written
    std::string reason;              // Failed: why
    std::uintmax_t readBytes = 0;    // the input's size
    std::uintmax_t writtenBytes = 0;  // Written: the output's size
};

class ConvertReport {
public:
    // names: the inputs in order, for the failure lines; totalBytes: their sizes together.
    ConvertReport(std::vector<std::string> names, std::uintmax_t totalBytes, bool verbose);

    // Records how input `index` ended and prints what is ready in input order. Any thread may call it.
    void Done(std::size_t index, Outcome outcome);

    // Clears the progress line and prints the summary where it is wanted; the exit status: 1 when
    // any input failed, else 0.
    int Finish();

private:
    void Print(const Outcome& outcome, const std::string& name);
    void DrawProgress(bool force);
    void ClearProgress();
    double Seconds() const;

    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<Outcome> outcomes;
    std::size_t nextToPrint = 0;
    std::size_t written = 0, skipped = 0, failed = 0;
    std::uintmax_t totalBytes;
    std::uintmax_t readBytes = 0, writtenBytes = 0;
    bool terminal;
    bool verbose;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double lastDrawn = -1;
    std::size_t shownLength = 0;  // characters of the progress line on the screen
};
