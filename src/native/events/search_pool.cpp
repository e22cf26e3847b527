#include "native/events/search_pool.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "native/events/longitude_search.hpp"
#include "native/events/occultations.hpp"
#include "native/runtime/interrupt.hpp"

namespace kelda::native {

namespace {

const char* event_name(EventType type) {
    switch (type) {
        case EventType::STATION: return "STATION";
        case EventType::INGRESS: return "INGRESS";
        case EventType::OCCULTATION: return "OCCULTATION";
    }
    return "";
}

}  // namespace

void SearchPool::add(SearchTask task, const char* missing_error) {
    const bool two_bodies = task.type == EventType::OCCULTATION;
    if (!task.first || !task.observer || (two_bodies && !task.second)) throw std::invalid_argument(missing_error);
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void SearchPool::add_station_task(EvaluatorPtr body, EvaluatorPtr observer) {
    add({EventType::STATION, std::move(body), nullptr, std::move(observer), 0.0, 0.0},
        "SearchPool.add_station_task: evaluators must not be None");
}

void SearchPool::add_ingress_task(EvaluatorPtr body, EvaluatorPtr observer) {
    add({EventType::INGRESS, std::move(body), nullptr, std::move(observer), 0.0, 0.0},
        "SearchPool.add_ingress_task: evaluators must not be None");
}

void SearchPool::add_occultation_task(EvaluatorPtr target1, double r1_km, EvaluatorPtr target2, double r2_km,
                                      EvaluatorPtr observer) {
    add({EventType::OCCULTATION, std::move(target1), std::move(target2), std::move(observer), r1_km, r2_km},
        "SearchPool.add_occultation_task: evaluators must not be None");
}

std::vector<SearchTask> SearchPool::tasks() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return tasks_;
}

std::vector<SearchResult> SearchPool::run(double a, double b, double dt) const {
    check_scan(a, b, dt, "SearchPool.run: dt must be a finite positive number of days that advances the scan");
    std::vector<SearchResult> results;
    const auto record = [&results](EventType type, double jd, double value) {
        results.push_back({type, jd, event_name(type), value});
    };
    for (const SearchTask& task : tasks()) {
        // Each scan polls as it goes; this also stops a pool of many short tasks.
        poll_interrupt();
        switch (task.type) {
            case EventType::STATION:
                for (const double t : scan_stations(*task.first, *task.observer, a, b, dt)) {
                    record(EventType::STATION, t, 0.0);
                }
                break;
            case EventType::INGRESS:
                for (const double t : scan_ingresses(*task.first, *task.observer, a, b, dt)) {
                    record(EventType::INGRESS, t, 0.0);
                }
                break;
            case EventType::OCCULTATION:
                for (const OccultationEvent& e : find_occultations(*task.first, task.radius1_km, *task.second,
                                                                   task.radius2_km, *task.observer, a, b, dt)) {
                    record(EventType::OCCULTATION, e.t_mid, e.separation_min);
                }
                break;
        }
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const SearchResult& x, const SearchResult& y) { return x.jd < y.jd; });
    return results;
}

}  // namespace kelda::native
