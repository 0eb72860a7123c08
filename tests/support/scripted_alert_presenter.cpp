/*
 * Answers each kind of alert from its own queue. It records the request and its kind before taking
 * the answer, so an unexpected alert still appears in the seen lists and in the order.
 */
#include "scripted_alert_presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace kelvo::test {

namespace {

// The next scripted answer; an alert nobody expected fails the test and gets `unexpected`.
template <typename Answer>
Answer TakeNext(std::deque<Answer>& answers, Answer unexpected, const std::string& what) {
  // An empty queue reports a non-fatal failure, so the code under test keeps running with the
  // fallback answer.
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected " << what;
    return unexpected;
  }
  Answer answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

AlertAnswer ScriptedAlertPresenter::Present(const AlertRequest& request) {
  seen_.push_back(request);
  order_.push_back(AlertKind::NewProgram);
  return TakeNext(answers_, AlertAnswer::Approve,
                  "alert for \"" + ToAnsi(request.FilePath) + "\"");
}

AlertAnswer ScriptedAlertPresenter::PresentHostEntry(const HostsAlertRequest& request) {
  seen_hosts_.push_back(request);
  order_.push_back(AlertKind::HostEntry);
  return TakeNext(host_answers_, AlertAnswer::Approve,
                  "hosts alert for \"" + ToAnsi(request.HostEntry) + "\"");
}

HomepageAnswer ScriptedAlertPresenter::PresentHomepage(const HomepageAlertRequest& request) {
  seen_homepage_.push_back(request);
  order_.push_back(AlertKind::Homepage);
  // A default HomepageAnswer is the fallback answer for an unexpected homepage alert.
  HomepageAnswer answer = TakeNext(homepage_answers_, HomepageAnswer{},
                                   "homepage alert for \"" + ToAnsi(request.StartPage) + "\"");
  // These checks follow the real window. The comparison layout must come with an empty typed
  // address. Choosing the new homepage in the other layout needs an address that
  // IsUsableHomepageAddress accepts.
  if (request.Layout == HomepageLayout::Comparison) {
    EXPECT_EQ(answer.TypedAddress, L"") << "the comparison layout has no address box";
  } else if (answer.Choice == HomepageChoice::UseNew) {
    EXPECT_TRUE(IsUsableHomepageAddress(answer.TypedAddress))
        << "\"Use New Homepage\" is disabled for \"" << ToAnsi(answer.TypedAddress) << "\"";
  }
  return answer;
}

}  // namespace kelvo::test
