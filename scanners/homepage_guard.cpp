#include "scanners/homepage_guard.h"

#include <string>

#include "guard/decision_record.h"
#include "platform/registry_access.h"
#include "settings/settings_store.h"

namespace kelvo {

namespace {

// More than 4 characters in the address box: only the first-run layout can have them.
constexpr size_t kShortestTypedAddress = 5;

}  // namespace

// The answer is recorded before it is carried out: the recorded homepage first, then the
// browser's start page. When the record cannot be written nothing changes; either failure is
// told to the user, and the next check asks again.
void ApplyHomepageAnswer(const HomepageAlertRequest& request, const HomepageAnswer& answer,
                         AlertPresenter& presenter) {
  const bool keep = answer.Choice == HomepageChoice::KeepCurrent;
  const bool comparison = request.Layout == HomepageLayout::Comparison;
  std::wstring address;
  if (keep) {
    // Keep undoes the change (the recorded homepage goes back to the browser), or at the first
    // run records the browser's start page as it is.
    address = comparison ? request.HomepageData : request.StartPage;
  } else {
    address = answer.TypedAddress.size() >= kShortestTypedAddress ? answer.TypedAddress
                                                                    : request.StartPage;
  }
  const std::wstring decision = std::wstring(L"Your decision to ") +
                                (keep ? L"keep the homepage \"" : L"use the new homepage \"") +
                                address + L"\"";
  RegistryAccess registry;
  // Keeping the recorded homepage is a decision saved already: the record holds it as shown.
  if (!registry.WriteString(kSettingsKey, kHomepageData, address) &&
      address != request.HomepageData) {
    WarnUser(&presenter, decision + L" could not be saved, so nothing was changed.\n\nThe value " +
                             kHomepageData + L" of " + kSettingsKey +
                             L" could not be written.\n\nTorvane Pro will ask about it again.");
    return;
  }
  if (keep && !comparison) return;  // the browser keeps its start page
  if (!registry.WriteString(kStartPageKey, kStartPageValue, address) &&
      address != request.StartPage) {
    WarnUser(&presenter, decision + L" was saved, but it could not be carried out: the value " +
                             kStartPageValue + L" of " + kStartPageKey +
                             L" could not be written.\n\nTorvane Pro will ask about it again.");
  }
}

void GuardHomepage(GuardContext& context) {
  RegistryAccess registry;
  if (context.state.Restoring()) {
    const std::wstring old_homepage = registry.ReadString(kSettingsKey, kOldHomepage);
    if (!old_homepage.empty()) registry.WriteString(kStartPageKey, kStartPageValue, old_homepage);
    return;
  }
  HomepageAlertRequest request;
  request.StartPage = registry.ReadString(kStartPageKey, kStartPageValue);
  request.HomepageData = registry.ReadString(kSettingsKey, kHomepageData);
  if (request.StartPage == request.HomepageData) return;
  request.Layout =
      request.HomepageData.empty() ? HomepageLayout::FirstRun : HomepageLayout::Comparison;
  ApplyHomepageAnswer(request, context.presenter.PresentHomepage(request), context.presenter);
}

}  // namespace kelvo
