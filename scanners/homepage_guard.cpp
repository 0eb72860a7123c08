#include "scanners/homepage_guard.h"

#include <string>

#include "platform/registry_access.h"
#include "settings/settings_store.h"

namespace kelvo {

namespace {

// More than 4 characters in the address box: only the first-run layout can have them.
constexpr size_t kShortestTypedAddress = 5;

void WriteBoth(RegistryAccess& registry, const std::wstring& address) {
  registry.WriteString(kStartPageKey, kStartPageValue, address);
  registry.WriteString(kSettingsKey, kHomepageData, address);
}

}  // namespace

void ApplyHomepageAnswer(const HomepageAlertRequest& request, const HomepageAnswer& answer) {
  RegistryAccess registry;
  if (answer.Choice == HomepageChoice::KeepCurrent) {
    if (request.Layout == HomepageLayout::Comparison) {
      // The change is undone: the recorded homepage goes back to the browser.
      WriteBoth(registry, request.HomepageData);
    } else {
      // The browser's start page becomes the recorded one.
      registry.WriteString(kSettingsKey, kHomepageData, request.StartPage);
    }
    return;
  }
  WriteBoth(registry, answer.TypedAddress.size() >= kShortestTypedAddress ? answer.TypedAddress
                                                                           : request.StartPage);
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
  ApplyHomepageAnswer(request, context.presenter.PresentHomepage(request));
}

}  // namespace kelvo
