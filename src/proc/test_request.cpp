// Answering the upload queue's test requests.
#include "proc/test_request.h"

#include <cctype>
#include <cstdlib>

#include "core/text.h"
#include "platform/dos_file.h"
#include "proc/upload_test.h"

namespace yorl {

namespace {

// Any run of blanks and tabs separates two words, so no word in the result is empty; the number
// check in parse_test_request relies on that.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

}  // namespace

// The first word alone decides. A bare "/TEST" is a request too, which parse_test_request then
// refuses, so the runner logs it instead of looking for an upload of that name.
bool is_test_request(const std::string& line) {
  const std::vector<std::string> w = words_of(line);
  return !w.empty() && equals_no_case(w[0], "/TEST");
}

bool parse_test_request(const std::string& line, TestRequest* req, std::string* err) {
  *req = TestRequest();
  const std::vector<std::string> w = words_of(line);
  // The count is tested first, as w[1] to w[3] are read below without another check.
  if (w.size() < 4 || !equals_no_case(w[0], "/TEST")) {
    *err = "a test request needs a token, the seconds and the upload";
    return false;
  }
  // The token becomes a file name in test_answer_path, so admitting only hexadecimal digits keeps
  // separators and dots out of it.
  bool hex = w[1].size() == 8;
  for (char c : w[1]) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (!hex) {
    *err = "the token of a test request is 8 hexadecimal digits, not " + w[1];
    return false;
  }
  // Token 0a1b2c3d is thus answered in 0A1B2C3D.ANS.
  req->token = upper_ascii(w[1]);
  char* end = nullptr;
  const long s = std::strtol(w[2].c_str(), &end, 10);
  if (*end != '\0' || s < 1 || s > 3600) {
    *err = "the seconds of a test request are 1-3600, not " + w[2];
    return false;
  }
  req->seconds = static_cast<int>(s);
  req->upload = w[3];
  // The description file has to come before the first option: "A.ZIP D.TXT --no-dupes" is
  // accepted, "A.ZIP --no-dupes D.TXT" is refused.
  for (size_t i = 4; i < w.size(); ++i) {
    if (w[i].rfind("--", 0) == 0) {
      req->options.push_back(w[i]);
    } else if (req->desc.empty() && req->options.empty()) {
      req->desc = w[i];
    } else {
      *err = "a test request has one description file: " + w[i];
      return false;
    }
  }
  return true;
}

std::string test_answer_path(const std::string& queue, const std::string& token) {
  const size_t slash = queue.find_last_of("\\:");
  return (slash == std::string::npos ? std::string() : queue.substr(0, slash + 1)) + token + ".ANS";
}

// *error is set at the start and cleared only after the answer is committed, so each early return
// reports a request that was not answered.
std::string answer_test_request(const std::string& yorl_dir, const std::string& queue,
                                const std::string& line, long long first_seen, long long now,
                                bool* error) {
  *error = true;
  TestRequest req;
  std::string why;
  if (!parse_test_request(line, &req, &why)) return "not answered: " + why;
  // With a limit of 60, a request 60 s old is still tested; at 61 s no test is run and no file is
  // written.
  if (now - first_seen > req.seconds)
    return "not answered: taken " + std::to_string(now - first_seen) +
           " s after it was queued, and YORLTEST waits " + std::to_string(req.seconds) + " s";
  UploadTestOptions opt;
  std::string answer, verdict;
  bool options_ok = true;
  // Stops parsing at the first bad option, so why keeps the message for that one.
  for (const std::string& o : req.options)
    options_ok = options_ok && upload_test_option(o, &opt, &why);
  if (!options_ok) {
    // A set-up error passes the upload, as yorlproc --test's status 2 does.
    answer = "PASSED\r\nupload test not run: " + why + "\r\n";
    verdict = "passed untested: " + why;
  } else {
    const UploadTestResult r = run_upload_test(yorl_dir, req.upload, req.desc, opt);
    // Only status 1 fails the upload. A test that could not run is answered PASSED, and the log
    // line tells the difference.
    if (r.status == 1) {
      answer = "FAILED\r\n" + upload_test_failure_text(r);
      verdict = "failed";
      for (const CheckReport& c : r.checks)
        if (c.state == CheckState::kFailed) verdict += "; " + c.name + ": " + c.detail;
    } else {
      answer = "PASSED\r\n";
      std::string report = upload_test_report(r);
      for (size_t at = 0; at < report.size();) {
        // Each report line gets CR LF for the DOS side; a last line without LF runs to the end of
        // the text.
        size_t lf = report.find('\n', at);
        if (lf == std::string::npos) lf = report.size();
        answer += report.substr(at, lf - at) + "\r\n";
        at = lf + 1;
      }
      verdict = r.status == 0 ? "passed" : "passed untested: " + r.setup_error;
    }
  }
  const std::string path = test_answer_path(queue, req.token);
  // The steps are chained, so a failed open or a short write returns before commit is reached.
  platform::SafeWriter w;
  if (w.open(path, false) != platform::kFileOk ||
      w.file().write(answer.data(), answer.size()) != static_cast<long>(answer.size()) ||
      w.commit() != 0)
    return "not answered: " + path + " could not be written: " + platform::last_file_failure_text();
  *error = false;
  return "test answered in " + path + ": " + verdict;
}

}  // namespace yorl
