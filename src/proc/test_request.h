// Test requests in the upload queue: on a board under DOSBox, PCBTEST.BAT
// runs YORLTEST.COM, which appends a request to the queue and waits for the
// queue runner's answer, a file beside the queue named after the request's
// token. The runner answers requests before it records uploads.
//
// The request line:  /TEST <token> <seconds> <upload> [<descfile>] [--option ...]
//   token    8 hexadecimal digits: the answer is <token>.ANS
//   seconds  how long YORLTEST waits (1-3600); a request the runner takes
//            later than that is not answered
//   upload, descfile  PCBTEST.BAT's %1 and %3 (DOS paths)
//   options  the upload test's (proc/upload_test.h)
// The answer: "PASSED" or "FAILED" and CR LF, then for a failure the
// reasons as PCBFAIL.TXT holds them, for a pass the report's lines.
// ("/" starts no DOS path, so no upload's name is taken for a request.)
#pragma once

#include <string>
#include <vector>

namespace yorl {

struct TestRequest {
  std::string token;
  int seconds = 0;
  std::string upload;
  std::string desc;
  std::vector<std::string> options;
};

// Whether a queue line is a test request (its first word "/TEST", any case).
bool is_test_request(const std::string& line);

// Splits a request line. False (with *err) for a malformed one.
bool parse_test_request(const std::string& line, TestRequest* req, std::string* err);

// The answer file of a request: the queue's folder and "<token>.ANS".
std::string test_answer_path(const std::string& queue, const std::string& token);

// Answers a request line the runner took at first_seen (epoch seconds): the
// test run with the conferences read (proc_readconf) and the database root
// yorl_dir, its answer written through the safe replacement. Returns the
// line for the runner's log; *error is set when the request could not be
// answered (malformed, too late, the answer not written).
std::string answer_test_request(const std::string& yorl_dir, const std::string& queue,
                                const std::string& line, long long first_seen, long long now,
                                bool* error);

}  // namespace yorl
