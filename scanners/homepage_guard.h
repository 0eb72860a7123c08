#pragma once
// Guards Internet Explorer's start page against changes the user has not agreed to: the start
// page is compared with the homepage recorded in the settings ("HomepageData"), and when they
// differ frmAlertHomepage asks whether to keep the recorded one or use the new one. While none
// is recorded, the same alert asks the user to confirm the start page or type another.

#include "guard/alert_presenter.h"
#include "guard/guard_state.h"

namespace kelvo {

// In restore mode only puts back the start page found at the first run ("OldHomepage", when not
// empty). Otherwise compares "Start Page" with "HomepageData" exactly and asks when they differ.
void GuardHomepage(GuardContext& context);

// Carries out the answer to `request`: the writes of "Keep Current Homepage" or "Use New
// Homepage" in the request's layout. The recorded homepage is written first; when it cannot be,
// the start page is left as it is. Either failure is told through `presenter`.
void ApplyHomepageAnswer(const HomepageAlertRequest& request, const HomepageAnswer& answer,
                         AlertPresenter& presenter);

}  // namespace kelvo
