"""A search split over worker processes by time pieces equals one call."""

from concurrent.futures import ProcessPoolExecutor
from functools import partial

import pytest

SPAN = (2460310.5, 2461041.5)  # 2024-2025, TT


def stations_piece(path, span):
    from kelda_native import Ephemeris, stations

    return stations(Ephemeris(path), "mercury", span[0], span[1], scale="tt", step=1.0)


def eclipses_piece(span, path):
    from kelda_native import Ephemeris, lunar_eclipses

    return lunar_eclipses(Ephemeris(path), span[0], span[1], scale="tt", step=1.0)


def test_stations_over_a_process_pool_equal_one_call(de421_path):
    from kelda_native import Ephemeris, stations, time_chunks

    single = stations(Ephemeris(de421_path), "mercury", *SPAN, scale="tt", step=1.0)
    pieces = time_chunks(*SPAN, 1.0, 6)
    with ProcessPoolExecutor(max_workers=2) as pool:
        parts = list(pool.map(partial(stations_piece, str(de421_path)), pieces))
    assert [s for part in parts for s in part] == single
    assert len(single) == 13 and sum(1 for part in parts if part) > 1  # the stations are spread over the pieces


def test_the_ephemeris_travels_to_workers_by_path(de421_path):
    from kelda_native import Ephemeris, stations

    eph = Ephemeris(de421_path)
    with ProcessPoolExecutor(max_workers=1) as pool:
        remote = pool.submit(stations, eph, "venus", *SPAN, scale="tt").result()
    assert remote == stations(eph, "venus", *SPAN, scale="tt")


def test_lunar_eclipses_over_a_dask_bag_equal_one_call(de421_path):
    db = pytest.importorskip("dask.bag")
    from kelda_native import Ephemeris, lunar_eclipses, time_chunks

    single = lunar_eclipses(Ephemeris(de421_path), *SPAN, scale="tt", step=1.0)
    pieces = time_chunks(*SPAN, 1.0, 4)
    bag = db.from_sequence(pieces, npartitions=len(pieces)).map(eclipses_piece, path=str(de421_path))
    assert bag.flatten().compute(scheduler="processes", num_workers=2) == single
    assert len(single) == 4


def test_threads_searching_one_ephemeris_equal_serial_calls(de421_path):
    from concurrent.futures import ThreadPoolExecutor

    from kelda_native import Ephemeris, ingresses, stations

    eph = Ephemeris(de421_path)
    jobs = [(stations, "mercury"), (stations, "venus"), (ingresses, "sun"), (ingresses, "moon")] * 2
    serial = [job(eph, body, *SPAN, scale="tt") for job, body in jobs]
    # The searches release the interpreter lock, so these run at once on shared segment caches.
    with ThreadPoolExecutor(max_workers=4) as pool:
        threaded = list(pool.map(lambda job: job[0](eph, job[1], *SPAN, scale="tt"), jobs))
    assert threaded == serial
