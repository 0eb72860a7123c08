#pragma once
// An alert presenter for tests: answers every kind of alert from its own script and records
// every request it was shown, and the order in which the kinds came.

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "guard/alert_presenter.h"

namespace kelvo::test {

enum class AlertKind { NewProgram, HostEntry, Homepage };

class ScriptedAlertPresenter : public AlertPresenter {
 public:
  ScriptedAlertPresenter() = default;
  explicit ScriptedAlertPresenter(std::initializer_list<AlertAnswer> answers)
      : answers_(answers) {}

  void Expect(AlertAnswer answer) { answers_.push_back(answer); }
  void ExpectHostEntry(AlertAnswer answer) { host_answers_.push_back(answer); }
  void ExpectHomepage(HomepageAnswer answer) { homepage_answers_.push_back(answer); }

  // Each takes the next scripted answer of its kind. An alert nobody expected fails the running
  // test and is answered with the first button (Approve, Keep Current Homepage), so the caller
  // can go on. A scripted "Use New Homepage" in the first-run layout needs an address the
  // window would accept, or the test fails: the real button stays disabled.
  AlertAnswer Present(const AlertRequest& request) override;
  AlertAnswer PresentHostEntry(const HostsAlertRequest& request) override;
  HomepageAnswer PresentHomepage(const HomepageAlertRequest& request) override;

  // Records a warning instead of showing it.
  void Warn(std::wstring_view title, std::wstring_view text) override {
    warnings_.emplace_back(std::wstring(title) + L": " + std::wstring(text));
  }

  const std::vector<AlertRequest>& Seen() const { return seen_; }
  const std::vector<HostsAlertRequest>& SeenHostEntries() const { return seen_hosts_; }
  const std::vector<HomepageAlertRequest>& SeenHomepage() const { return seen_homepage_; }
  const std::vector<AlertKind>& Order() const { return order_; }
  size_t Unanswered() const {
    return answers_.size() + host_answers_.size() + homepage_answers_.size();
  }
  // Every warning shown, as its title, ": " and its text.
  const std::vector<std::wstring>& Warnings() const { return warnings_; }

 private:
  std::deque<AlertAnswer> answers_;
  std::deque<AlertAnswer> host_answers_;
  std::deque<HomepageAnswer> homepage_answers_;
  std::vector<AlertRequest> seen_;
  std::vector<HostsAlertRequest> seen_hosts_;
  std::vector<HomepageAlertRequest> seen_homepage_;
  std::vector<AlertKind> order_;
  std::vector<std::wstring> warnings_;
};

}  // namespace kelvo::test
