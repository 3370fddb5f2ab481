// The transcript of the window's run: the transcript format written as the
// run goes, whole for Save, and its records as lines, the last of them kept
// for the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/model.h"
#include "robot/program_robot.h"
#include "robot/transcript.h"

namespace app {

class RunTranscript final : public robot::ProgramTap {
 public:
  // The record lines kept for the view.
  static constexpr std::size_t MAX_LINES = 5000;

  // Hears the lines as the transcript gets them.
  class Viewer {
   public:
    virtual ~Viewer() = default;
    // A run began: the lines before are gone.
    virtual void OnTranscriptBegun() = 0;
    virtual void OnTranscriptLine(const std::string& line) = 0;
  };

  RunTranscript();
  ~RunTranscript() override;
  RunTranscript(const RunTranscript&) = delete;
  RunTranscript& operator=(const RunTranscript&) = delete;

  // A run begins: a transcript of its own, with `head`, and no lines.
  void Begin(const robot::TranscriptHead& head);
  bool Begun() const { return m_Writer != nullptr; }
  // The writer of the run's records, for the built-in robot's
  // (robot::TranscribedRobot); only once Begun().
  robot::TranscriptWriter& Writer() { return *m_Writer; }

  // A program's lines and standard error, as its tap.
  void Sent(std::uint64_t step, std::string_view line) override;
  void Received(std::uint64_t step, std::string_view line) override;
  void Errors(std::uint64_t step, std::string_view bytes) override;
  // A maze loaded during the run, and the run's end, at `step` moves or the
  // last step told, whichever is later: records never go back in steps.
  void MazeLoaded(std::uint64_t step, std::string_view file, const core::Grid& maze);
  void End(std::uint64_t step, const robot::RunEnding& ending);
  bool Ended() const { return m_Ended; }

  // The whole transcript as written so far, in the transcript format: one
  // whose run goes on has no end record yet.
  const std::string& Text() const { return m_Text; }
  // The last MAX_LINES record lines, oldest first, without their line feeds.
  const std::deque<std::string>& Lines() const { return m_Lines; }
  // Null for none; the viewer must outlive the transcript or be taken away.
  void SetViewer(Viewer* viewer) { m_Viewer = viewer; }

 private:
  // What the writer writes comes here, to be kept and cut into lines.
  class Sink final : public std::streambuf {
   public:
    explicit Sink(RunTranscript& owner) : m_Owner(owner) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    RunTranscript& m_Owner;
  };

  void Take(std::string_view bytes);
  void AddLine(std::string line);
  void Told(std::uint64_t step);

  Sink m_Sink{*this};
  std::ostream m_Stream{&m_Sink};
  std::unique_ptr<robot::TranscriptWriter> m_Writer;
  std::string m_Text;
  bool m_InRecords = false;  // past the head: what comes is records
  std::string m_Partial;     // a record line without its line feed yet
  std::deque<std::string> m_Lines;
  std::uint64_t m_LastStep = 0;
  bool m_Ended = false;
  Viewer* m_Viewer = nullptr;
};

}  // namespace app
