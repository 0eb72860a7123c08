#include "scripted_alert_presenter.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace kelvo::test {

AlertAnswer ScriptedAlertPresenter::Present(const AlertRequest& request) {
  seen_.push_back(request);
  order_.push_back(AlertKind::NewProgram);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected alert for \"" << ToAnsi(request.FilePath) << "\"";
    return AlertAnswer::Approve;
  }
  const AlertAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

AlertAnswer ScriptedAlertPresenter::PresentHostEntry(const HostsAlertRequest& request) {
  seen_hosts_.push_back(request);
  order_.push_back(AlertKind::HostEntry);
  if (host_answers_.empty()) {
    ADD_FAILURE() << "unexpected hosts alert for \"" << ToAnsi(request.HostEntry) << "\"";
    return AlertAnswer::Approve;
  }
  const AlertAnswer answer = host_answers_.front();
  host_answers_.pop_front();
  return answer;
}

HomepageAnswer ScriptedAlertPresenter::PresentHomepage(const HomepageAlertRequest& request) {
  seen_homepage_.push_back(request);
  order_.push_back(AlertKind::Homepage);
  if (homepage_answers_.empty()) {
    ADD_FAILURE() << "unexpected homepage alert for \"" << ToAnsi(request.StartPage) << "\"";
    return HomepageAnswer{};
  }
  HomepageAnswer answer = homepage_answers_.front();
  homepage_answers_.pop_front();
  if (request.Layout == HomepageLayout::Comparison) {
    EXPECT_EQ(answer.TypedAddress, L"") << "the comparison layout has no address box";
  } else if (answer.Choice == HomepageChoice::UseNew) {
    EXPECT_TRUE(IsUsableHomepageAddress(answer.TypedAddress))
        << "\"Use New Homepage\" is disabled for \"" << ToAnsi(answer.TypedAddress) << "\"";
  }
  return answer;
}

}  // namespace kelvo::test
