package notes

import scala.concurrent.{ExecutionContext, Future}
import scala.util.{Failure, Success}

/** A note. */
case class Note(id: Long, title: String, tags: List[String] = Nil)

sealed trait Event
object Event {
  final case class Created(note: Note) extends Event
  case object Cleared extends Event
}

trait Store[F[_]] {
  def get(id: Long): F[Option[Note]]
}

object Main extends App {
  implicit val ec: ExecutionContext = ExecutionContext.global
  val notes = (1 to 3).map(i => Note(i.toLong, s"Note $i", List("a")))
  val byTag = notes.groupBy(_.tags.headOption.getOrElse("none"))
  Future(notes.size).onComplete {
    case Success(n) if n > 0 => println(f"$n%d notes, ${byTag.size} tags")
    case Success(_)          => println("none")
    case Failure(e)          => e.printStackTrace()
  }
  val multi = """raw "quoted"
    second line"""
  lazy val sym = Symbol("x")
  def twice[A](f: A => A)(a: A): A = f(f(a))
  println(twice[Int](_ + 1)(0x10) + 1.5e2 + 'c'.toInt)
}
