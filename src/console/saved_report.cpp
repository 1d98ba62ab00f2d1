#include "console/saved_report.h"

#include "console/local_time.h"

std::string report_file_name(std::time_t when, int choice) {
    std::string name = "talivornexa-report-";
    name.append(local_time_text(when, "%Y%m%d-%H%M%S"));
    if (choice > 1) name.append("-").append(std::to_string(choice));
    return name.append(".txt");
}
