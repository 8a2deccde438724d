#pragma once
// The test protocol: the pages added so far and whether they have been archived.

#include <functional>
#include <string>
#include <vector>

#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/report/ReportPage.h"

/// True from the first page added until the protocol is saved as an archive or cleared.
extern bool ProtocolUnsaved;

/// Width of a comment line on the page, characters.
inline constexpr int kCommentWidth = 68;
/// Every line cut or padded with blanks to exactly 68 characters.
std::vector<std::string> FitCommentLines(const std::vector<std::string>& lines);

/// The composite report of all pages, in list order, laid out on sheets.
TPreparedReport PrepareProtocol(const TReportPages& pages,
                                const std::function<void(int percent)>& progress = {});
