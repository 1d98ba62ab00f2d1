#include "console/web/page_printer.h"

#include <utility>

#include "console/saved_report.h"
#include "console/web/page.h"

std::string PagePrinter::finish(const SpoolWatch& /*watch*/) {
    if (job_.empty()) return "";
    const std::string job = std::exchange(job_, {});
    page::offer_copy(job, report_file_name(settings_.clock(), 1));
    return "";
}

// A page has no folders of its own: the browser saves the offered file where its user says.
std::vector<ReportFolder> report_folders() {
    return {};
}
