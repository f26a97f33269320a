// Benchmark entry point: starts the toolkit (fonts and drawing need a
// display) and prints every figure a benchmark reports as "name: value".
#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Collects the user counters of all runs; the last run of a name wins.
class figure_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const auto& counter : run.counters) {
                // The library's own rates are in the table; figures are ours.
                if (counter.first != "bytes_per_second" && counter.first != "items_per_second")
                    figures[counter.first] = counter.second.value;
            }
        }
    }
    void print_figures() const {
        for (const auto& f : figures)
            printf("%s: %.3f\n", f.first.c_str(), f.second);
    }

private:
    std::map<std::string, double> figures;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "tovic_bench: cannot start the toolkit (no X display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->CallOnInit();

    figure_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fflush(stdout);
    printf("\n");
    reporter.print_figures();
    wxEntryCleanup();
    return 0;
}
