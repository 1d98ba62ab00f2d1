/*
 * Names report copies and tries the given folders in order, stopping at the first that takes the
 * bytes. Refusals are gathered on the way, but are told only when every folder has refused.
 */
#include "console/saved_report.h"

#include "console/local_time.h"

std::string report_file_name(std::time_t when, int choice) {
    std::string name = "talivornexa-report-";
    name.append(local_time_text(when, "%Y%m%d-%H%M%S"));
    if (choice > 1) name.append("-").append(std::to_string(choice));
    return name.append(".txt");
}

namespace {

// "the home folder /home/alex (Permission denied)"
std::string refusal(const ReportFolder& folder, const SavedCopy& copy) {
    std::string text = folder.name;
    // An empty path means the current folder, so its name alone is told.
    if (!folder.path.empty()) text.append(" ").append(folder.path);
    return text + " (" + save_error_text(copy.error) + ")";
}

}  // namespace

SavedReport save_in_first_folder(std::string_view bytes, const std::vector<ReportFolder>& folders,
                                 std::time_t when) {
    SavedReport report;
    std::vector<std::string> refused;
    for (const ReportFolder& folder : folders) {
        const SavedCopy copy = save_report(bytes, folder.path, when);
        if (copy.saved) {
            report.saved = true;
            report.said = "the report was saved in " + folder.name + " as " + copy.path;
            return report;
        }
        refused.push_back(refusal(folder, copy));
    }
    report.said = "the report could not be saved in ";
    for (std::size_t i = 0; i < refused.size(); ++i) {
        // The last refusal is joined with " or ", those between with a comma: three read "A, B or
        // C".
        if (i > 0) report.said += i + 1 == refused.size() ? " or " : ", ";
        report.said += refused[i];
    }
    return report;
}
