// Tests of the ordered pool: results taken in order whatever the threads
// and the time each item takes, failures thrown at their turn, and the
// workers held back by the bound on the bytes waiting.
#include "runner/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(OrderedPoolTest, TakesEveryResultInOrderWhateverTheThreads) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
      SCOPED_TRACE(testing::Message() << count << " items on " << threads << " threads");
      runner::OrderedPool<std::size_t> pool(count, threads);
      std::vector<std::size_t> taken;
      pool.Run(
          [](std::size_t i, std::size_t& result) {
            // Late items now and then finish first.
            if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            result = i * i;
          },
          [](const std::size_t&) { return sizeof(std::size_t); },
          [&](std::size_t i, std::size_t& result) {
            EXPECT_EQ(result, i * i);
            taken.push_back(i);
          });
      std::vector<std::size_t> expected(count);
      for (std::size_t i = 0; i < count; ++i) expected[i] = i;
      EXPECT_EQ(taken, expected);
    }
  }
}

TEST(OrderedPoolTest, AFailureIsThrownAtItsTurnAndEndsTheRun) {
  for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE(threads);
    // An item's failure, after every result before it is taken.
    runner::OrderedPool<int> pool(500, threads);
    std::size_t taken = 0;
    EXPECT_THROW(
        pool.Run(
            [](std::size_t i, int& result) {
              if (i == 123) throw std::runtime_error("item 123");
              result = 1;
            },
            [](const int&) { return std::size_t{4}; }, [&](std::size_t i, int&) { taken = i + 1; }),
        std::runtime_error);
    EXPECT_EQ(taken, 123u);

    // The taker's failure stops the workers too.
    runner::OrderedPool<int> stopped(500, threads);
    std::atomic<std::size_t> worked{0};
    EXPECT_THROW(
        stopped.Run([&](std::size_t, int&) { ++worked; }, [](const int&) { return std::size_t{4}; },
                    [](std::size_t i, int&) {
                      if (i == 10) throw std::logic_error("taken 10");
                    }),
        std::logic_error);
    EXPECT_LT(worked.load(), 500u + 1);
  }
}

TEST(OrderedPoolTest, WorkersWaitWhileTheBytesWaitingAreAtTheBound) {
  // Each result counts as the whole bound: while the taker holds back, no
  // worker goes past the chunk after the one being taken.
  runner::PoolLimits limits;
  limits.most_in_chunk = 1;
  limits.waiting_bytes = 100;
  runner::OrderedPool<int> pool(64, 4, limits);
  std::atomic<std::size_t> started{0};
  std::size_t most_ahead = 0;
  pool.Run([&](std::size_t, int&) { ++started; }, [](const int&) { return std::size_t{100}; },
           [&](std::size_t i, int&) {
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
             most_ahead = std::max(most_ahead, started.load() - (i + 1));
           });
  EXPECT_EQ(started.load(), 64u);
  // One result waiting at the bound, and each worker may hold one chunk it
  // took before that result was done.
  EXPECT_LE(most_ahead, 1u + 4u);
}

}  // namespace
