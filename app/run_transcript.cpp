// The window's transcript: the writer's bytes kept whole and cut into lines.
#include "app/run_transcript.h"

#include <algorithm>
#include <utility>

namespace app {

RunTranscript::RunTranscript() = default;
RunTranscript::~RunTranscript() = default;

RunTranscript::Sink::int_type RunTranscript::Sink::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  m_Owner.Take(std::string_view(&byte, 1));
  return c;
}

std::streamsize RunTranscript::Sink::xsputn(const char* s, std::streamsize n) {
  m_Owner.Take(std::string_view(s, static_cast<std::size_t>(n)));
  return n;
}

void RunTranscript::Begin(const robot::TranscriptHead& head) {
  m_Writer.reset();
  m_Text.clear();
  m_Partial.clear();
  m_Lines.clear();
  m_LastStep = 0;
  m_Ended = false;
  m_InRecords = false;
  // The head is written at once, and is not a line of the view.
  m_Writer = std::make_unique<robot::TranscriptWriter>(m_Stream, head);
  m_InRecords = true;
  if (m_Viewer != nullptr) m_Viewer->OnTranscriptBegun();
}

void RunTranscript::Told(std::uint64_t step) { m_LastStep = std::max(m_LastStep, step); }

void RunTranscript::Sent(std::uint64_t step, std::string_view line) {
  if (!m_Writer) return;
  Told(step);
  m_Writer->Sent(step, line);
}

void RunTranscript::Received(std::uint64_t step, std::string_view line) {
  if (!m_Writer) return;
  Told(step);
  m_Writer->Received(step, line);
}

void RunTranscript::Errors(std::uint64_t step, std::string_view bytes) {
  if (!m_Writer) return;
  Told(step);
  m_Writer->Errors(step, bytes);
}

void RunTranscript::MazeLoaded(std::uint64_t step, std::string_view file, const core::Grid& maze) {
  if (!m_Writer || m_Ended) return;
  Told(step);
  m_Writer->MazeLoaded(m_LastStep, file, maze);
}

void RunTranscript::End(std::uint64_t step, const robot::RunEnding& ending) {
  if (!m_Writer || m_Ended) return;
  Told(step);
  m_Writer->End(m_LastStep, ending);
  m_Ended = true;
}

void RunTranscript::Take(std::string_view bytes) {
  m_Text.append(bytes);
  if (!m_InRecords) return;
  while (!bytes.empty()) {
    const std::size_t feed = bytes.find('\n');
    m_Partial.append(bytes.substr(0, feed));
    if (feed == std::string_view::npos) return;
    AddLine(std::exchange(m_Partial, {}));
    bytes.remove_prefix(feed + 1);
  }
}

void RunTranscript::AddLine(std::string line) {
  m_Lines.push_back(std::move(line));
  if (m_Lines.size() > MAX_LINES) m_Lines.pop_front();
  if (m_Viewer != nullptr) m_Viewer->OnTranscriptLine(m_Lines.back());
}

}  // namespace app
