// MastheadHeaderSet: the known header values of one masthead, as a fixed
// record. Text fields keep the value's bytes as they came (no conversion),
// cut at the field's size; numbers are parsed by the header-set maker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/copied_ustring.h"
#include "crypto/mime/fixed_value_buffer.h"

using MastheadText256 = FixedValueBuffer<256>;

struct MastheadHeaderSet {
  // Empties every field and list and sets every number to 0, except
  // updateFrequency (one day) and referenceMastheadVersion (kept). A reader
  // resets the set at the start of every masthead entity.
  void Reset();

  // 3 when requireFIPS1403Strict is non-zero, else 2 when
  // requireFIPS1403Approved is, else 1 when requireFIPS is, else 0.
  int FipsLevel() const noexcept;
  bool RequiresFips() const noexcept { return FipsLevel() != 0; }

  // The masthead version the reader expects.
  std::int32_t referenceMastheadVersion = 0;
  MastheadText256 organizationCommonName, organization, from, subject, webPage, siteBBS,
      siteLocation, gatherURL, siteName;
  std::int64_t updateFrequency = 0;  // microseconds
  MastheadText256 absoluteDirectory, date;
  FixedValueBuffer<512> assertion, codicil;
  MastheadText256 reportURL, mirrorGatherURL, mirrorDownloadURL, registrationURL;
  CopiedUString<UTF8> relevance;
  FixedValueBuffer<32> actionLockController, actionLockInitial;
  MastheadText256 actionLockOmitSite;
  // Every x-voq-action-lock-omit-site value but the last; the last is in
  // actionLockOmitSite.
  std::vector<CopiedUString<UTF8>> actionLockOmitSites;
  std::string downloadHashAlgorithms, signatureHashAlgorithms;
  CopiedUString<UTF8> tlsCiphers;
  std::int32_t serialNumber = 0;
  // 0 no version header, 1 older than the reference, 2 equal, 3 newer.
  std::int32_t mastheadVersionComparison = 0;
  std::int32_t uniqueSiteID = 0, requireFIPS = 0, requireFIPS1403Approved = 0,
               requireFIPS1403Strict = 0, requireTLS13 = 0, archiveAllowUTF8 = 0;
  MastheadText256 ktdCharset, reportCharset;
  FixedValueBuffer<8> minimumClientLevel;
  FixedValueBuffer<16> minimumRelayLevel;
  MastheadText256 fallbackServer;
  std::int64_t clientCertificateMaxValidity = 0,
               clientCertificateRefreshBefore = 0;  // microseconds
  std::int32_t useCustomCA = 0;
};
