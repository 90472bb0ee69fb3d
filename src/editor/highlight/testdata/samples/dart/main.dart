import 'dart:async';
import 'package:flutter/material.dart';

/// A counter that ticks every [interval].
///
/// ```dart
/// final t = Ticker(const Duration(seconds: 1));
/// ```
@immutable
class Ticker extends StatelessWidget with Diagnosticable {
  const Ticker(this.interval, {super.key});

  final Duration interval;
  static const int max = 0x7fffffff;

  Stream<int> ticks() async* {
    var i = 0;
    while (i < max) {
      await Future<void>.delayed(interval);
      yield i++;
    }
  }

  @override
  Widget build(BuildContext context) {
    final name = 'ticker';
    final raw = r'no $interpolation here';
    return Text('Tick ${interval.inSeconds}s from $name and $raw', style: null);
  }
}

void main() => runApp(const Ticker(Duration(milliseconds: 500)));
