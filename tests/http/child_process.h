// A child process for the tests: started with a pipe on its standard input
// (closing it asks servers of the tests to stop) and its standard output
// read line by line; stopped and reaped by the destructor.
#pragma once

#include <string>
#include <vector>

class ChildProcess {
 public:
  // Starts the program (looked up in PATH) with the arguments. With
  // environment entries ("NAME=value"), they are added to the test's own.
  explicit ChildProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes its standard input, then ends its process group (SIGTERM) if it
  // has not ended within 200 ms, and reaps it.
  ~ChildProcess();

  // The next line of its standard output without the line end; empty when
  // the output ended or nothing came within the seconds given.
  std::string ReadLine(int timeoutSeconds = 60);
  // Reads lines until one contains the text; returns it, or empty.
  std::string ReadLineContaining(const std::string& text, int timeoutSeconds = 60);
  // Closes its standard input and waits for it to end; returns its exit
  // status (-1 when it was ended by a signal).
  int Wait();

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  bool reaped_ = false;
  int status_ = 0;
};

// Runs the program to its end and returns its exit status; its standard
// output goes to the file when one is named.
int RunProgram(const std::vector<std::string>& arguments, const std::string& outputFile = "");
