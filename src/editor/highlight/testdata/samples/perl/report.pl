#!/usr/bin/perl
use strict;
use warnings;

# Count words per file.
my %count;
my @files = @ARGV ? @ARGV : ('notes.txt');
foreach my $file (@files) {
    open(my $fh, '<', $file) or die "Cannot open $file: $!";
    while (my $line = <$fh>) {
        chomp $line;
        next if $line =~ /^\s*#/;
        $line =~ s/\s+$//;
        $line =~ tr/A-Z/a-z/;
        $count{$_}++ for split /\W+/, $line;
    }
    close $fh;
}

my $report = <<"END";
Files: @{[ scalar @files ]}
END
print $report;

sub top {
    my ($n, $hash) = @_;
    return (sort { $hash->{$b} <=> $hash->{$a} } keys %$hash)[0 .. $n - 1];
}
printf "%-20s %5d\n", $_, $count{$_} for top(10, \%count);
my $re = qr{^(\d+)-(\d+)$}x;
my @q = qw(alpha beta gamma);
print "matched\n" if "10-20" =~ $re && $1 < $2;
__END__
trailing data
