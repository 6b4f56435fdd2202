/*
 * Maps each known masthead header name to the way its value is read and the MastheadHeaderSet
 * field it fills, in one constant array. FindMastheadHeader searches that array by halves, so it
 * relies on the name order that the static assertion checks, and MastheadHeaderTable shows the
 * same rows as a span. MastheadHeaderSetMaker takes the row found, switches on its kind and
 * applies the accessor which that kind calls for to its own bound set. The rows hold functions and
 * member pointers but no values of a read, so one table serves any number of sets.
 */
#include "crypto/masthead/masthead_header_table.h"

#include <algorithm>
#include <iterator>

namespace {

// Each row is filled by position: name, code, kind, then text, integer, duration and string. A
// string row therefore needs three nullptr before its member, a period or interval row two, an
// integer or version row one; accessors left off the end are null. The kind must match the
// accessor given, because the maker uses it without a null check. Text fields go through a
// function since their buffers differ in size and so in type, while Fillable() gives them one
// common type. Codes do not follow the array order: date stands first with 13, from second with 1.
constexpr MastheadHeaderRow kHeaders[] = {
    {"date", 13, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.date.Fillable(); }},
    {"from", 1, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.from.Fillable(); }},
    {"organization", 5, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.organization.Fillable(); }},
    {"subject", 7, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.subject.Fillable(); }},
    {"x-organization-common-name", 4, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.organizationCommonName.Fillable(); }},
    {"x-quandle-site-assertion", 14, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.assertion.Fillable(); }},
    {"x-quandle-site-bbs", 9, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.siteBBS.Fillable(); }},
    {"x-quandle-site-codicil", 12, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.codicil.Fillable(); }},
    {"x-quandle-site-download-hash-algorithms", 30, MastheadValueKind::kString, nullptr, nullptr,
     nullptr, &MastheadHeaderSet::downloadHashAlgorithms},
    {"x-quandle-site-gather-url", 2, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.gatherURL.Fillable(); }},
    {"x-quandle-site-location", 3, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.siteLocation.Fillable(); }},
    {"x-quandle-site-masthead-version", 16, MastheadValueKind::kVersion, nullptr,
     &MastheadHeaderSet::mastheadVersionComparison},
    {"x-quandle-site-name", 6, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.siteName.Fillable(); }},
    {"x-quandle-site-registration-url", 18, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.registrationURL.Fillable(); }},
    {"x-quandle-site-report-url", 19, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.reportURL.Fillable(); }},
    {"x-quandle-site-serial-number", 25, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::serialNumber},
    {"x-quandle-site-signature-hash-algorithms", 31, MastheadValueKind::kString, nullptr, nullptr,
     nullptr, &MastheadHeaderSet::signatureHashAlgorithms},
    {"x-quandle-site-unique-site-id", 26, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::uniqueSiteID},
    {"x-quandle-site-update-frequency", 10, MastheadValueKind::kPeriod, nullptr, nullptr,
     &MastheadHeaderSet::updateFrequency},
    {"x-relevant-when", 17, MastheadValueKind::kRelevance},
    {"x-site-location-absolute-directory", 11, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.absoluteDirectory.Fillable(); }},
    {"x-voq-action-lock-controller", 22, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.actionLockController.Fillable(); }},
    {"x-voq-action-lock-initial", 23, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.actionLockInitial.Fillable(); }},
    {"x-voq-action-lock-omit-site", 24, MastheadValueKind::kList,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.actionLockOmitSite.Fillable(); }},
    {"x-voq-archive-allow-utf-8", 33, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::archiveAllowUTF8},
    {"x-voq-client-certificate-max-validity", 40, MastheadValueKind::kInterval, nullptr, nullptr,
     &MastheadHeaderSet::clientCertificateMaxValidity},
    {"x-voq-client-certificate-refresh-before", 41, MastheadValueKind::kInterval, nullptr, nullptr,
     &MastheadHeaderSet::clientCertificateRefreshBefore},
    {"x-voq-fallback-server", 39, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.fallbackServer.Fillable(); }},
    {"x-voq-ktd-charset", 34, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.ktdCharset.Fillable(); }},
    {"x-voq-minimum-supported-client-level", 36, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.minimumClientLevel.Fillable(); }},
    {"x-voq-minimum-supported-relay-level", 37, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.minimumRelayLevel.Fillable(); }},
    {"x-voq-mirror-download-url", 21, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.mirrorDownloadURL.Fillable(); }},
    {"x-voq-mirror-gather-url", 20, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.mirrorGatherURL.Fillable(); }},
    {"x-voq-report-charset", 35, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.reportCharset.Fillable(); }},
    {"x-voq-require-fips-140-3-approved-cryptography", 28, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::requireFIPS1403Approved},
    {"x-voq-require-fips-140-3-strict-cryptography", 29, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::requireFIPS1403Strict},
    {"x-voq-require-fips-cryptography", 27, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::requireFIPS},
    {"x-voq-require-tls13", 32, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::requireTLS13},
    {"x-voq-tls-ciphers", 38, MastheadValueKind::kTlsCiphers},
    {"x-voq-use-custom-ca", 42, MastheadValueKind::kInteger, nullptr,
     &MastheadHeaderSet::useCustomCA},
    {"x-web-page", 8, MastheadValueKind::kText,
     [](MastheadHeaderSet& s) -> FillableBuffer& { return s.webPage.Fillable(); }},
};

// A new row must go in at its place in byte order, or the build stops here; an unsorted array
// would make the binary search miss names that are present. Digits sort before letters, so
// x-voq-require-fips-140-3-strict-cryptography precedes x-voq-require-fips-cryptography. Equal
// neighbours pass this test, so names must be kept distinct by hand; of two equal rows the search
// would find the first.
static_assert(std::is_sorted(std::begin(kHeaders), std::end(kHeaders),
                             [](const MastheadHeaderRow& a, const MastheadHeaderRow& b) {
                               return a.name < b.name;
                             }));

}  // namespace

// The span views an array of static lifetime, so the span and pointers to its rows stay valid
// while the program runs.
std::span<const MastheadHeaderRow> MastheadHeaderTable() noexcept { return kHeaders; }

// Compares bytes exactly, so the caller must lower the name first: Date with a capital D finds no
// row. The result points into the table and is not owned by the caller.
const MastheadHeaderRow* FindMastheadHeader(std::string_view name) noexcept {
  // Gives the first row whose name is not less than the key. The comparison takes a row on the
  // left and a bare name on the right, so no row has to be built for the search.
  auto found = std::lower_bound(
      std::begin(kHeaders), std::end(kHeaders), name,
      [](const MastheadHeaderRow& row, std::string_view key) { return row.name < key; });
  // The end test must come first, since a name that sorts after x-web-page yields the end, which
  // may not be read. The equality test is needed because the search also stops at a mere
  // neighbour: content-type lands on date, differs from it and gives null.
  return found != std::end(kHeaders) && found->name == name ? found : nullptr;
}
