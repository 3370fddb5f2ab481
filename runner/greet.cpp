// Each robot greeted on a thread of its own, so that the slowest one's
// `ready` is all the wait, not the sum of them.
#include "runner/greet.h"

#include <system_error>
#include <thread>

#include "core/board.h"
#include "core/model.h"
#include "robot/ending.h"
#include "robot/program_robot.h"

namespace runner {
namespace {

Greeting Greet(const std::vector<std::string>& words, const robot::TimeLimits& limits,
               const robot::Containment& containment) {
  Greeting greeting;
  try {
    robot::ProgramRobot program(words, limits, containment);
    core::Model model;
    core::InitialiseModel(model);
    // Wait comes back with the greeting's answer, a fault, or nothing once
    // no answer is expected.
    robot::Outcome outcome;
    do {
      outcome = program.Wait(model);
    } while (!program.IsReady() && outcome.kind != robot::Outcome::Kind::Failed &&
             program.Deadline());
    greeting.name = program.Name();
    const bool failed = !program.IsReady();
    program.EndRun();
    robot::EndProgram(program.Process(), failed);
  } catch (const robot::StartError& e) {
    greeting.start_error = e.what();
  } catch (const robot::SandboxError& e) {
    greeting.start_error = e.what();
  } catch (const std::system_error& e) {
    // Out of descriptors or processes: on its own thread, an exception
    // that escaped would end the runner and every robot with it.
    greeting.start_error = e.what();
  }
  return greeting;
}

}  // namespace

std::vector<Greeting> GreetAll(const std::vector<std::vector<std::string>>& commands,
                               const robot::TimeLimits& limits,
                               const robot::Containment& containment) {
  std::vector<Greeting> greetings(commands.size());
  std::vector<std::jthread> threads;
  threads.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    threads.emplace_back([&, i] { greetings[i] = Greet(commands[i], limits, containment); });
  }
  threads.clear();  // joins them
  return greetings;
}

}  // namespace runner
