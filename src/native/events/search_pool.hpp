// A batch of station, ingress and occultation searches run over one interval,
// their results merged into one list sorted by time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "native/ephemeris/evaluator.hpp"

namespace kelda::native {

enum class EventType : std::int32_t { STATION = 0, INGRESS = 1, OCCULTATION = 2 };

struct SearchResult {
    EventType type = EventType::STATION;
    double jd = 0.0;          // the event's epoch (an occultation's mid-time)
    std::string description;  // "STATION", "INGRESS" or "OCCULTATION"
    double value = 0.0;       // an occultation's minimum separation (degrees), else 0
};

// One task: the evaluators its kind needs (the others empty) and, for an
// occultation, the two radii in km.
struct SearchTask {
    EventType type = EventType::STATION;
    EvaluatorPtr first;
    EvaluatorPtr second;
    EvaluatorPtr observer;
    double radius1_km = 0.0;
    double radius2_km = 0.0;
};

// An ordered list of tasks that only grows. Thread-safe: run works on a copy
// of the list taken under the pool's lock, so tasks may be added meanwhile
// (they take part in later runs).
class SearchPool {
public:
    // Each throws std::invalid_argument "SearchPool.add_<kind>_task:
    // evaluators must not be None" when an evaluator is missing.
    void add_station_task(EvaluatorPtr body, EvaluatorPtr observer);
    void add_ingress_task(EvaluatorPtr body, EvaluatorPtr observer);
    void add_occultation_task(EvaluatorPtr target1, double r1_km, EvaluatorPtr target2, double r2_km,
                              EvaluatorPtr observer);

    // Every task over [a, b] with step dt, in insertion order: the stations
    // and ingresses of find_stations and find_ingresses, and the events of
    // find_occultations (at their mid-times, with their minimum separation),
    // sorted by epoch (ties in task order). Throws std::invalid_argument as
    // check_scan does, with "SearchPool.run: dt must be a finite positive
    // number of days that advances the scan", before any task runs; failures
    // of the tasks propagate and no partial list is returned.
    std::vector<SearchResult> run(double a, double b, double dt) const;

private:
    std::vector<SearchTask> tasks() const;  // a copy, taken under the lock
    void add(SearchTask task, const char* missing_error);

    mutable std::mutex mutex_;
    std::vector<SearchTask> tasks_;
};

}  // namespace kelda::native
