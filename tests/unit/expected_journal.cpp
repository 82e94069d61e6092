/*
 * Builds the journal lines FakeDesktop would write for a list of expected oracle steps, so a test
 * can compare a recorded run with an expected one line by line. JournalOf walks the steps in order
 * and renders each with Line, which uses Describe for arguments. Objects get the names the fake
 * gives them: the ProgID that created them or the member that returned them. The map of names is
 * filled from each step that makes an object, so a step can only refer to an object made by an
 * earlier step; otherwise names.at throws std::out_of_range.
 */
#include "expected_journal.h"

#include <map>

#include "fake_desktop.h"

namespace testing_support {
namespace {

using oracles::Argument;
using oracles::Step;

// The fake names an object by its ProgID, or by the member that gave it.
using Names = std::map<std::string, std::string>;

std::string Describe(const Argument& argument, const Names& names) {
  switch (argument.kind) {
    case Argument::Kind::Int16:
      return "Int16 " + std::to_string(argument.number);
    case Argument::Kind::String:
      return "String " + Quoted(argument.text);
    case Argument::Kind::NullString:
      return "NullString";
    case Argument::Kind::StringByRef:
      return "StringByRef " + Quoted(argument.text);
    case Argument::Kind::Boolean:
      return argument.number != 0 ? "Boolean true" : "Boolean false";
    case Argument::Kind::ObjectByRef:
      return "ObjectByRef " + names.at(argument.object);
  }
  return "?";
}

std::string Line(const Step& step, const Names& names, platform::WindowHandle window) {
  const std::string member = Utf8Of(step.member);
  // Only a step that makes an object gets the " -> member" suffix, the same name the fake gives
  // the object it returns.
  const std::string made = step.makes.empty() ? "" : " -> " + member;
  switch (step.kind) {
    case Step::Kind::Create:
      return "create " + member;
    case Step::Kind::Call: {
      std::string line = "call " + names.at(step.object) + "." + member + "(";
      for (const Argument& argument : step.arguments) {
        line += (&argument == &step.arguments.front() ? "" : ", ") + Describe(argument, names);
      }
      return line + ")" + made;
    }
    case Step::Kind::Get:
      return "get " + names.at(step.object) + "." + member + made;
    case Step::Kind::Set:
      // A Set step carries its value as its first argument and must have one.
      return "set " + names.at(step.object) + "." + member + " = " + Describe(step.arguments.front(), names);
    case Step::Kind::Release:
      return "release " + names.at(step.object);
    case Step::Kind::Pump:
      return "pump";
    case Step::Kind::FindWindow:
      return "FindWindowA \"" + member + "\" null -> " + std::to_string(window);
    case Step::Kind::ShowWindow:
      // Only a maximized show is expected, the one command the fake journals.
      return "ShowWindow " + std::to_string(window) + " 3";
    case Step::Kind::Foreground:
      return "SetForegroundWindow " + std::to_string(window);
    case Step::Kind::FindFile:
      return "find " + Quoted(step.member) + " -> " + Quoted(step.text);
    case Step::Kind::FullPath:
      return "fullpath " + Quoted(step.member) + " -> " + Quoted(step.text);
    case Step::Kind::Box:
      return "message 16 " + Quoted(step.text);
  }
  return "?";
}

}  // namespace

std::vector<std::string> JournalOf(const std::vector<oracles::Step>& steps, platform::WindowHandle notesWindow) {
  Names names;
  std::vector<std::string> lines;
  for (const Step& step : steps) {
    // " FAILS" is appended exactly as FakeDesktop::Record appends it when a planned failure fires.
    lines.push_back(Line(step, names, notesWindow) + (step.failed ? " FAILS" : ""));
    // The name is stored after the line is built, so a step cannot refer to the object it makes
    // itself.
    if (!step.makes.empty()) names[step.makes] = Utf8Of(step.member);
  }
  return lines;
}

}  // namespace testing_support
